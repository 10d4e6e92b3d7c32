#pragma once

#include <memory>

#include "platform/MessageComposer.h"
#include "platform/SystemOpener.h"

namespace tvl {

// Text messages handed to the desktop's handler of "sms:" addresses with the recipients and
// the body; handing the message over counts as sent, and a desktop that could not open the
// address fails the draft with its reason. Main thread only.
class LinuxMessageComposer : public MessageComposer {
 public:
  explicit LinuxMessageComposer(std::shared_ptr<SystemOpener> opener) : opener_(std::move(opener)) {}

  bool canSendText() const override;
  // An "sms:" address carries no files.
  bool offersAttachments() const override { return false; }
  void present(const MessageDraft& draft, Completion completion) override;

  // The address handed over: "sms:" then the recipients joined with commas, then the body.
  static std::string addressFor(const MessageDraft& draft);

 private:
  std::shared_ptr<SystemOpener> opener_;
};

}  // namespace tvl
