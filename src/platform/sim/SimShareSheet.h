#pragma once

#include <vector>

#include "platform/MainThread.h"
#include "platform/ShareSheet.h"

namespace tvl {

// Records each sheet; a test closes it as the user would.
class SimShareSheet : public ShareSheet {
 public:
  struct Shown {
    ShareSheetRequest request;
    Completion completion;
  };

  bool presentsAsPopover() const override { return popover; }
  void present(const ShareSheetRequest& request, Completion completion) override {
    TVL_ASSERT_MAIN_THREAD();
    shown.push_back(Shown{request, std::move(completion)});
  }
  // Closes sheet `index` with `activity` picked (nothing: none picked).
  void close(std::size_t index, std::optional<std::string> activity, bool completed) {
    if (index >= shown.size() || !shown[index].completion) return;
    auto completion = std::move(shown[index].completion);
    shown[index].completion = nullptr;
    completion(activity, completed);
  }

  bool popover = false;
  std::vector<Shown> shown;
};

}  // namespace tvl
