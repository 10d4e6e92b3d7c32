/*
 * Runs the launch steps in a fixed order (window, root controller, prepare hook, view loading) and
 * announces opened URLs through the notification center.
 */
#include "runtime/TVLAppDelegate.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTree.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVLAppDelegate::~TVLAppDelegate() = default;

bool TVLAppDelegate::applicationWillFinishLaunchingWithOptions(const json&) { return true; }

bool TVLAppDelegate::applicationDidFinishLaunchingWithOptions(const json&) {
  TVL_ASSERT_MAIN_THREAD();
  window_ = platform_.viewTree->rootView();
  // A controller set before this call, as a subclass may do, is kept.
  if (!viewController_) viewController_ = std::make_shared<TVLViewController>(platform_);
  // The hook has to run before view() below, since loading the view starts the host.
  if (prepareViewController_) prepareViewController_(*viewController_);
  // Showing the root controller loads its view, which starts the host.
  viewController_->view();
  return true;
}

bool TVLAppDelegate::applicationOpenURL(const std::optional<std::string>& url,
                                        const json& options) {
  TVL_ASSERT_MAIN_THREAD();
  if (!url) return false;
  json dictionary = {{"url", *url}};
  for (const char* key : {"sourceApplication", "annotation"}) {
    // A missing option leaves its key out of the dictionary instead of adding a null.
    if (options.is_object() && options.contains(key)) dictionary[key] = options[key];
  }
  auto& center = *platform_.notificationCenter;
  // The first notification carries the bare URL string, the second the dictionary with the URL and
  // the options found.
  center.post(TVLPluginHandleOpenURLNotification, nullptr, *url);
  center.post(TVLPluginHandleOpenURLWithAppSourceAndAnnotationNotification, nullptr, dictionary);
  return true;
}

}  // namespace tvl
