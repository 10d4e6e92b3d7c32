/*
 * Runs four small plugins inside a simulated web host: URL hand-over, the launch view commands,
 * long-press suppression and the page's log. Each test starts a host with the plugin's feature
 * element, then drives it from outside, by posting a notification, finishing a navigation or
 * sending a message as the page would. Results are read back from the simulation: the scripts
 * evaluated in the web view, the launch view's alpha, the suppression settings or the log lines.
 */
#include <gtest/gtest.h>

#include "WebHost.h"
#include "runtime/TVLNotifications.h"
#include "web/TVLGestureHandler.h"

namespace tvl {
namespace {

using test::preference;
using test::startupFeature;

// Other parts of the host may evaluate scripts as well, so only those that call handleOpenURL are
// kept, in their order.
std::vector<std::string> openURLScripts(const SimWebView& web) {
  std::vector<std::string> scripts;
  for (const auto& evaluation : web.evaluations)
    if (evaluation.script.find("handleOpenURL(") != std::string::npos)
      scripts.push_back(evaluation.script);
  return scripts;
}

// The literal must already be a quoted JavaScript string. The script waits for deviceready and
// tests for the function, so a page that defines no handleOpenURL is left alone.
std::string openURLScript(const std::string& literal) {
  return "document.addEventListener('deviceready',function(){if (typeof handleOpenURL === "
         "'function') { handleOpenURL(" +
         literal + ");}});";
}

class HandleOpenURL : public testing::Test {
 protected:
  // The plugin is loaded at start-up, since it has to be listening before the first URL is posted.
  void SetUp() override { host.start(startupFeature("HandleOpenUrl", "TVLHandleOpenURL")); }
  void open(const std::string& url) {
    host.sim->platform.notificationCenter->post(TVLPluginHandleOpenURLNotification, nullptr, url);
  }
  void pageLoads() { host.webView()->finishNavigation("file:///index.html"); }

  test::WebHost host;
};

TEST_F(HandleOpenURL, HoldsTheLatestURLUntilTheFirstPageLoad) {
  open("tavola://first");
  // Replaces the first URL, as a single one is held.
  open("tavola://second");
  EXPECT_TRUE(openURLScripts(*host.webView()).empty());
  pageLoads();
  // The second load must not deliver again: the held URL is given up with the first, so one script
  // is expected in total.
  pageLoads();
  EXPECT_EQ(openURLScripts(*host.webView()),
            std::vector<std::string>{openURLScript("\"tavola://second\"")});
}

TEST_F(HandleOpenURL, HandsURLsOverAtOnceAfterTheFirstLoad) {
  pageLoads();
  open("tavola://open?x=1");
  EXPECT_EQ(openURLScripts(*host.webView()),
            std::vector<std::string>{openURLScript("\"tavola://open?x=1\"")});
}

TEST_F(HandleOpenURL, NoURLTextBreaksOutOfTheString) {
  pageLoads();
  // The text holds quotes and a trailing backslash. Both must come out escaped, \" and \\, so that
  // the whole URL remains one string argument.
  open("tavola://x\");alert(1);(\"\\");
  EXPECT_EQ(openURLScripts(*host.webView()),
            std::vector<std::string>{openURLScript(R"("tavola://x\");alert(1);(\"\\")")});
}

TEST(LaunchScreen, ShowAndHideTheLaunchViewWithoutAnswering) {
  test::WebHost host;
  // Automatic hiding is off, so the alpha changes below come from the commands alone.
  host.start(startupFeature("SplashScreen", "TVLLaunchScreen") +
             preference("AutoHideSplashScreen", "false"));
  auto web = host.webView();
  // A message holds the callback id, service, action and arguments, in that order.
  web->postScriptMessage("tavolin", {"cb1", "SplashScreen", "show", json::array()});
  EXPECT_EQ(host.controller->launchView()->alpha(), 1);
  web->postScriptMessage("tavolin", {"cb2", "SplashScreen", "hide", json::array()});
  EXPECT_EQ(host.controller->launchView()->alpha(), 0);
  // Answers could be sent later than the command, so pending work is finished before looking for a
  // callback.
  host.sim->settle();
  for (const auto& evaluation : web->evaluations)
    EXPECT_EQ(evaluation.script.find("nativeCallback"), std::string::npos);
}

TEST(GestureHandler, SuppressesLongPressesWhenConfigured) {
  struct Case {
    std::string preferences;
    std::optional<double> duration;
  };
  // Durations are written as floats widened to double, because double(0.45f) differs from 0.45 and
  // the comparison is exact. Preference names and "Yes" are read regardless of case. Adding the 3D
  // Touch preference shortens the press to 0.15.
  for (const auto& c : {Case{preference("SuppressesLongPressGesture", "true"), double(0.45f)},
                        Case{preference("suppresseslongpressgesture", "Yes") +
                                 preference("Suppresses3DTouchGesture", "true"),
                             double(0.15f)},
                        Case{preference("SuppressesLongPressGesture", "no"), std::nullopt},
                        Case{"", std::nullopt}}) {
    test::WebHost host;
    host.start(startupFeature("GestureHandler", "TVLGestureHandler") + c.preferences);
    auto suppression = host.webView()->longPressSuppression;
    // Stops here on a mismatch, as the lines below dereference both optionals.
    ASSERT_EQ(suppression.has_value(), c.duration.has_value()) << c.preferences;
    if (!suppression) continue;
    EXPECT_EQ(suppression->minimumPressDuration, *c.duration);
    EXPECT_EQ(suppression->allowableMovement, 200);
  }
}

TEST(GestureHandler, LogsWhenTheWebViewHasNoContentYet) {
  test::WebHost host;
  host.start(preference("SuppressesLongPressGesture", "true"));
  // Must be set before the plugin is registered further down, which is why the plugin is made by
  // hand instead of through a start-up feature.
  host.webView()->hasContentView = false;
  auto plugin = std::make_shared<TVLGestureHandler>();
  plugin->initWithWebViewEngine(host.engine(), host.sim->platform.notificationCenter);
  host.controller->registerPluginWithClassName(plugin, "TVLGestureHandler");
  // The recogniser is created although there was nothing to attach it to.
  EXPECT_TRUE(plugin->lpgr());
  EXPECT_FALSE(host.webView()->longPressSuppression);
  EXPECT_TRUE(host.log->contains("No webview subviews found, not applying the longpress fix."));
}

TEST(Logger, WritesThePagesLinesWithTheirLevel) {
  test::WebHost host;
  host.start("<feature name='Console'><param name='ios-package' value='TVLLogger'/></feature>");
  auto web = host.webView();
  web->postScriptMessage("tavolin", {"cb1", "Console", "logLevel", {"LOG", "hello"}});
  web->postScriptMessage("tavolin", {"cb2", "Console", "logLevel", {"ERROR", "bad"}});
  // A number is accepted as the message and written as its digits.
  web->postScriptMessage("tavolin", {"cb3", "Console", "logLevel", {"WARN", 42}});
  EXPECT_TRUE(host.log->contains("LOG: hello"));
  EXPECT_TRUE(host.log->contains("ERROR: bad"));
  EXPECT_TRUE(host.log->contains("WARN: 42"));
}

// The page's text cannot act on the terminal nor flood it, whatever way it reaches the log.
TEST(Logger, CleansAndCapsThePagesText) {
  test::WebHost host;
  host.start("<feature name='Console'><param name='ios-package' value='TVLLogger'/></feature>");
  auto web = host.webView();
  // The literal is split after \x9B because a hex escape would otherwise swallow the following
  // "1A". Control characters become one space each, in the level too, and the two-byte \xC2\x9B
  // counts as one.
  web->postScriptMessage("tavolin", {"cb1", "Console", "logLevel",
                                     {"LOG\x1B[2J", "\x1B]0;TITLE\x07\x1B]52;c;aGk=\x07\xC2\x9B" "1A"}});
  // 20 << 20 is about 21 million characters. The line is cut at 4000: "LOG: " takes 5, leaving
  // 3995, and an ellipsis marks the cut.
  web->postScriptMessage("tavolin", {"cb2", "Console", "logLevel", {"LOG", std::string(20 << 20, 'x')}});
  EXPECT_TRUE(host.log->contains("LOG [2J:  ]0;TITLE  ]52;c;aGk=  1A"));
  EXPECT_TRUE(host.log->contains("LOG: " + std::string(3995, 'x') + "…"));
}

}  // namespace
}  // namespace tvl
