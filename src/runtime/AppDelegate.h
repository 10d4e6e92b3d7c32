#pragma once

#include "runtime/TVLAppDelegate.h"

namespace tvl {

// The application's delegate: its root controller is a MainViewController.
class AppDelegate : public TVLAppDelegate {
 public:
  using TVLAppDelegate::TVLAppDelegate;
  bool applicationDidFinishLaunchingWithOptions(const json& options) override;
};

}  // namespace tvl
