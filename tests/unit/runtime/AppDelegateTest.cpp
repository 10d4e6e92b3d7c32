// Launch and the open-URL notifications.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "runtime/AppDelegate.h"
#include "runtime/MainViewController.h"
#include "runtime/TVLNotifications.h"

namespace tvl::test {
namespace {

// The host is set not to load, so the page load and the loaded views checked below are left to the
// delegate under test.
class AppDelegateTest : public ::testing::Test {
 protected:
  AppDelegateTest() : host({.load = false}) {}
  RecorderHost host;
};

TEST_F(AppDelegateTest, LaunchesAMainViewControllerWithAnOpaqueLaunchView) {
  AppDelegate delegate(host.sim->platform);
  EXPECT_TRUE(delegate.applicationWillFinishLaunchingWithOptions(json::object()));
  // The first launch step makes no controller; it comes with the second, along with its view and
  // the page load.
  EXPECT_FALSE(delegate.viewController());
  EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(json::object()));
  auto controller = delegate.viewController();
  ASSERT_TRUE(dynamic_cast<MainViewController*>(controller.get()));
  EXPECT_TRUE(controller->isViewLoaded());
  EXPECT_EQ(controller->launchView()->alpha(), 1);
  EXPECT_EQ(delegate.window(), host.sim->platform.viewTree->rootView());
  EXPECT_EQ(host.webView()->loads.size(), 1u);  // the start page
}

TEST_F(AppDelegateTest, ThePlainDelegateBuildsAPlainControllerUnlessOneWasSet) {
  TVLAppDelegate plain(host.sim->platform);
  plain.applicationDidFinishLaunchingWithOptions(json::object());
  // typeid through a reference gives the object's real type, so the check demands exactly
  // TVLViewController, where a dynamic_cast would let a subclass pass.
  auto& made = *plain.viewController();
  EXPECT_EQ(typeid(made), typeid(TVLViewController));
  EXPECT_EQ(made.launchView()->alpha(), 0);

  TVLAppDelegate preset(host.sim->platform);
  // A controller set before launch is kept, and the launch loads its view.
  preset.setViewController(host.controller);
  preset.applicationDidFinishLaunchingWithOptions(json::object());
  EXPECT_EQ(preset.viewController(), host.controller);
  EXPECT_TRUE(host.controller->isViewLoaded());
}

TEST_F(AppDelegateTest, PostsBothOpenURLNotificationsInOrder) {
  TVLAppDelegate delegate(host.sim->platform);
  auto& center = *host.sim->platform.notificationCenter;
  // One list takes both notifications, so it shows their order: two entries for each opened URL,
  // the plain one first.
  std::vector<std::pair<std::string, nlohmann::json>> seen;
  auto record = [&](const Notification& n) { seen.emplace_back(n.name, n.value); };
  auto a = center.addObserver(TVLPluginHandleOpenURLNotification, record);
  auto b = center.addObserver(TVLPluginHandleOpenURLWithAppSourceAndAnnotationNotification, record);

  EXPECT_TRUE(delegate.applicationOpenURL("shop://item/1", {{"sourceApplication", "org.mail"}}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(std::string(TVLPluginHandleOpenURLNotification),
                                    nlohmann::json("shop://item/1")));
  // The first notification carries the bare URL, the second an object that joins the URL with the
  // options.
  EXPECT_EQ(seen[1].second,
            nlohmann::json({{"url", "shop://item/1"}, {"sourceApplication", "org.mail"}}));

  // The annotation travels on but "other" is dropped. Index 3 is the second entry of this second
  // call.
  EXPECT_TRUE(delegate.applicationOpenURL("shop://x", {{"annotation", {{"k", 1}}}, {"other", 2}}));
  EXPECT_EQ(seen[3].second, nlohmann::json({{"url", "shop://x"}, {"annotation", {{"k", 1}}}}));

  // Without a URL the result is false and nothing is posted, so the count stays at 4.
  EXPECT_FALSE(delegate.applicationOpenURL(std::nullopt, json::object()));
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace tvl::test
