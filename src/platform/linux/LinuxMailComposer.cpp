#include "platform/linux/LinuxMailComposer.h"

#include <fstream>
#include <string>
#include <vector>

namespace tvl {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

LinuxMailComposer::LinuxMailComposer(std::shared_ptr<EmailPortal> portal,
                                     fs::path attachmentFolder)
    : portal_(std::move(portal)), attachmentFolder_(std::move(attachmentFolder)) {}

bool LinuxMailComposer::canSendMail() const { return portal_->available(); }

void LinuxMailComposer::present(const MailDraft& draft, Completion completion) {
  std::vector<std::string> paths;
  std::error_code error;
  fs::create_directories(attachmentFolder_, error);
  for (std::size_t i = 0; i < draft.attachments.size(); ++i) {
    const auto& attachment = draft.attachments[i];
    auto path = attachmentFolder_ / safeFileName(attachment.fileName, i);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(attachment.data.data()),
              std::streamsize(attachment.data.size()));
    if (out) paths.push_back(path.string());
  }
  std::vector<std::string> none;
  auto to = cStrings(draft.toRecipients.value_or(none));
  auto cc = cStrings(draft.ccRecipients.value_or(none));
  auto bcc = cStrings(draft.bccRecipients.value_or(none));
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
