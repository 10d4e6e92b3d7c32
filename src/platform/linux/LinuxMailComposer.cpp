#include "platform/linux/LinuxMailComposer.h"

#include <fstream>
#include <string>
#include <vector>

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEmailInterface = "org.freedesktop.portal.Email";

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

struct Request {
  MailComposer::Completion completion;
};

void finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GError* error = nullptr;
  bool handedOver = xdp_portal_compose_email_finish(XDP_PORTAL(source), result, &error);
  GErrorPtr owned(error);
  bool cancelled = owned && g_error_matches(owned.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (request->completion)
    request->completion(handedOver ? MailComposeResult::Sent
                        : cancelled ? MailComposeResult::Cancelled
                                    : MailComposeResult::Failed);
}

}  // namespace

LinuxMailComposer::LinuxMailComposer(std::shared_ptr<LinuxDesktopPortal> portal,
                                     fs::path attachmentFolder)
    : portal_(std::move(portal)), attachmentFolder_(std::move(attachmentFolder)) {}

bool LinuxMailComposer::canSendMail() const { return portal_->offers(kEmailInterface); }

void LinuxMailComposer::present(const MailDraft& draft, Completion completion) {
  auto request = std::make_unique<Request>();
  request->completion = std::move(completion);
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
  auto* parent = portal_->newParent();
  xdp_portal_compose_email(portal_->portal(), parent, to.data(), cc.data(), bcc.data(),
                           draft.subject ? draft.subject->c_str() : nullptr,
                           draft.body ? draft.body->c_str() : nullptr, files.data(),
                           XDP_EMAIL_FLAG_NONE, nullptr, &finished, request.release());
  if (parent) xdp_parent_free(parent);
}

}  // namespace tvl
