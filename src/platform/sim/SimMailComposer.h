/*
 * Holds every mail draft presented with its completion, until a test ends that compose screen with
 * the result it wants.
 */
#pragma once

#include <vector>

#include "platform/MailComposer.h"
#include "platform/MainThread.h"

namespace tvl {

class SimMailComposer : public MailComposer {
 public:
  struct Shown {
    MailDraft draft;
    Completion completion;
  };

  bool canSendMail() const override { return canSend; }
  void present(const MailDraft& draft, Completion completion) override {
    TVL_ASSERT_MAIN_THREAD();
    shown.push_back(Shown{draft, std::move(completion)});
  }
  void finish(std::size_t index, MailComposeResult result) {
    if (index >= shown.size() || !shown[index].completion) return;
    // Emptied before the call, so finishing an index twice reports once and the completion may
    // itself present another draft.
    auto completion = std::move(shown[index].completion);
    shown[index].completion = nullptr;
    completion(result);
  }

  bool canSend = true;
  std::vector<Shown> shown;
};

}  // namespace tvl
