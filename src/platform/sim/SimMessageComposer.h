#pragma once

#include <vector>

#include "platform/MainThread.h"
#include "platform/MessageComposer.h"

namespace tvl {

class SimMessageComposer : public MessageComposer {
 public:
  struct Shown {
    MessageDraft draft;
    Completion completion;
  };

  bool canSendText() const override { return canSend; }
  bool offersAttachments() const override { return attachments; }
  void present(const MessageDraft& draft, Completion completion) override {
    TVL_ASSERT_MAIN_THREAD();
    shown.push_back(Shown{draft, std::move(completion)});
  }
  void finish(std::size_t index, MessageComposeResult result, const std::string& failure = "") {
    if (index >= shown.size() || !shown[index].completion) return;
    auto completion = std::move(shown[index].completion);
    shown[index].completion = nullptr;
    completion(result, failure);
  }

  bool canSend = true;
  bool attachments = true;
  std::vector<Shown> shown;
};

}  // namespace tvl
