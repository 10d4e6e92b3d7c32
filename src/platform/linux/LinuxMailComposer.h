#pragma once

#include <filesystem>
#include <memory>

#include "EmailPortal.h"
#include "platform/MailComposer.h"

namespace tvl {

// Mail handed to the desktop's mail application through the portal's compose-email request.
// Attachments are written to `attachmentFolder` first, since the portal takes files. Main
// thread only.
class LinuxMailComposer : public MailComposer {
 public:
  LinuxMailComposer(std::shared_ptr<EmailPortal> portal, std::filesystem::path attachmentFolder);

  bool canSendMail() const override;
  void present(const MailDraft& draft, Completion completion) override;

 private:
  std::shared_ptr<EmailPortal> portal_;
  std::filesystem::path attachmentFolder_;
};

}  // namespace tvl
