/*
 * Gives the launch sequence the application's own root controller and passes web links to the
 * plugin named UniversalLinks, looked up through that controller.
 */
#include "runtime/AppDelegate.h"

#include "runtime/MainViewController.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLUserActivityHandler.h"

namespace tvl {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const json& options) {
  // Must precede the base call, which creates a plain TVLViewController when none is set.
  setViewController(std::make_shared<MainViewController>(platform()));
  return TVLAppDelegate::applicationDidFinishLaunchingWithOptions(options);
}

bool AppDelegate::applicationContinueUserActivity(const UserActivity& activity,
                                                  const std::function<void()>&) {
  if (activity.activityType != UserActivityTypeBrowsingWeb || !activity.webpageURL) return false;
  auto controller = viewController();
  if (!controller) return false;
  // The cast gives null for a missing plugin or one of another type; the link then counts as not
  // taken.
  auto handler = std::dynamic_pointer_cast<TVLUserActivityHandler>(
      controller->getCommandInstance("UniversalLinks"));
  return handler && handler->handleUserActivity(activity);
}

}  // namespace tvl
