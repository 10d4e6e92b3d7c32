#include "LinuxMailComposer.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MainThread.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kNoRecipients;

// The draft's own list, never a copy: the portal's arguments point into its texts.
const std::vector<std::string>& listOrNone(const std::optional<std::vector<std::string>>& list) {
  return list ? *list : kNoRecipients;
}

// A null-terminated array of C strings over `values`, alive as long as `values`.
std::vector<const char*> cStrings(const std::vector<std::string>& values) {
  std::vector<const char*> result;
  for (const auto& value : values) result.push_back(value.c_str());
  result.push_back(nullptr);
  return result;
}

// Only the last component of a name the page chose, so it stays inside the folder.
std::string safeFileName(const std::string& name, std::size_t index) {
  auto base = fs::path(name).filename().string();
  if (base.empty() || base == "." || base == "..") base = "attachment-" + std::to_string(index);
  return base;
}

// `name`, or "stem-2.ext", "stem-3.ext", ... when a file of the draft has taken it already.
std::string unusedName(const std::string& name, std::set<std::string>& taken) {
  fs::path path(name);
  std::string candidate = name;
  for (int n = 2; taken.count(candidate) > 0; ++n)
    candidate = path.stem().string() + "-" + std::to_string(n) + path.extension().string();
  taken.insert(candidate);
  return candidate;
}

// A new folder for one draft's files: the mail application reads them after the hand-over,
// so a later draft must not overwrite them.
std::optional<fs::path> newDraftFolder(const fs::path& parent) {
  std::error_code error;
  fs::create_directories(parent, error);
  std::string pattern = (parent / "draft-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  return fs::path(pattern);
}

bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out.flush());
}

}  // namespace

LinuxMailComposer::LinuxMailComposer(std::shared_ptr<EmailPortal> portal,
                                     fs::path attachmentFolder)
    : portal_(std::move(portal)), attachmentFolder_(std::move(attachmentFolder)) {}

bool LinuxMailComposer::canSendMail() const { return portal_->available(); }

void LinuxMailComposer::present(const MailDraft& draft, Completion completion) {
  TVL_ASSERT_MAIN_THREAD();
  std::vector<std::string> paths;
  if (!draft.attachments.empty()) {
    auto folder = newDraftFolder(attachmentFolder_);
    std::set<std::string> taken;
    for (std::size_t i = 0; folder && i < draft.attachments.size(); ++i) {
      const auto& attachment = draft.attachments[i];
      auto path = *folder / unusedName(safeFileName(attachment.fileName, i), taken);
      if (!writeFile(path, attachment.data)) break;
      paths.push_back(path.string());
    }
    // A mail without one of its attachments is not the mail the page asked for.
    if (paths.size() != draft.attachments.size()) {
      if (completion) completion(MailComposeResult::Failed);
      return;
    }
  }
  auto to = cStrings(listOrNone(draft.toRecipients));
  auto cc = cStrings(listOrNone(draft.ccRecipients));
  auto bcc = cStrings(listOrNone(draft.bccRecipients));
  auto files = cStrings(paths);
  EmailPortal::Request request;
  request.addresses = to.data();
  request.cc = cc.data();
  request.bcc = bcc.data();
  request.subject = draft.subject ? draft.subject->c_str() : nullptr;
  request.body = draft.body ? draft.body->c_str() : nullptr;
  request.attachments = files.data();
  portal_->compose(request, std::move(completion));
}

}  // namespace tvl
