#pragma once

#include <functional>

#include "platform/MainThread.h"
#include "platform/ReviewController.h"

namespace tvl {

// Counts review requests; a test shows and dismisses the prompt's window, or any other window.
class SimReviewController : public ReviewController {
 public:
  void requestReview() override {
    TVL_ASSERT_MAIN_THREAD();
    ++requests;
  }
  void setWindowObserver(std::function<void(const WindowEvent&)> observer) override {
    observer_ = std::move(observer);
  }

  // The prompt's window takes its level (it becomes visible) or closes.
  void showPrompt() { levelChanged(kPromptWindow, "<SKStoreReviewPresentationWindow: 0x1>"); }
  void dismissPrompt() { closed(kPromptWindow); }
  void levelChanged(std::uintptr_t window, const std::string& description) {
    if (observer_) observer_({WindowEvent::LevelChanged, window, description});
  }
  void closed(std::uintptr_t window) {
    if (observer_) observer_({WindowEvent::Closed, window, ""});
  }
  bool isObserved() const { return static_cast<bool>(observer_); }

  int requests = 0;

 private:
  static constexpr std::uintptr_t kPromptWindow = 1;
  std::function<void(const WindowEvent&)> observer_;
};

}  // namespace tvl
