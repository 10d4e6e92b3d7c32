/*
 * Remembers each menu request with its delegate, so a test can later play the user's choice of
 * application.
 */
#pragma once

#include <vector>

#include "platform/MainThread.h"
#include "platform/OpenInMenu.h"

namespace tvl {

class SimOpenInMenu : public OpenInMenu {
 public:
  struct Shown {
    OpenInRequest request;
    Delegate delegate;
  };

  void present(const OpenInRequest& request, Delegate delegate) override {
    TVL_ASSERT_MAIN_THREAD();
    shown.push_back(Shown{request, std::move(delegate)});
  }
  // The user picks `application` in menu `index`; the menu then closes.
  void choose(std::size_t index, const std::string& application) {
    if (index >= shown.size()) return;
    // A copy, because a callback may present another menu and reallocate `shown`. The record keeps
    // its delegate, so choosing the same index again calls it again.
    auto delegate = shown[index].delegate;
    if (delegate.willBeginSendingToApplication) delegate.willBeginSendingToApplication(application);
    if (delegate.didDismissOpenInMenu) delegate.didDismissOpenInMenu();
  }

  std::vector<Shown> shown;
};

}  // namespace tvl
