#pragma once

#include <functional>

#include "platform/UserActivity.h"
#include "runtime/TVLAppDelegate.h"

namespace tvl {

// The application's delegate: its root controller is a MainViewController, and web links that
// open the application go to the universal-links service.
class AppDelegate : public TVLAppDelegate {
 public:
  using TVLAppDelegate::TVLAppDelegate;
  bool applicationDidFinishLaunchingWithOptions(const json& options) override;
  // True when the service took the link. The host restores no objects, so the restoration
  // handler is never called.
  bool applicationContinueUserActivity(const UserActivity& activity,
                                       const std::function<void()>& restorationHandler = {});
};

}  // namespace tvl
