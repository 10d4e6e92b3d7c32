/*
 * Turns a message draft into one "sms:" address and hands it to the system opener, whose answer
 * decides the result passed to the completion.
 */
#include "LinuxMessageComposer.h"

#include "platform/MainThread.h"
#include "platform/URL.h"

namespace tvl {

bool LinuxMessageComposer::canSendText() const { return opener_->canOpenURL("sms:"); }

std::string LinuxMessageComposer::addressFor(const MessageDraft& draft) {
  std::string address = "sms:";
  if (draft.recipients) {
    // Each recipient is encoded on its own, so the joining commas stay bare: "12" and "34" with
    // the body "hi" give "sms:12,34?body=hi".
    for (std::size_t i = 0; i < draft.recipients->size(); ++i)
      address += (i ? "," : "") + percentEncode((*draft.recipients)[i], URLCharacters::QueryValue);
  }
  if (draft.body) address += "?body=" + percentEncode(*draft.body, URLCharacters::QueryValue);
  return address;
}

void LinuxMessageComposer::present(const MessageDraft& draft, Completion completion) {
  TVL_ASSERT_MAIN_THREAD();
  opener_->openURL(addressFor(draft), [completion = std::move(completion)](
                                          const SystemOpener::Failure& failure) {
    // The address is opened even when the caller gave no completion.
    if (!completion) return;
    if (failure) return completion(MessageComposeResult::Failed, *failure);
    completion(MessageComposeResult::Sent, "");
  });
}

}  // namespace tvl
