/*
 * Runs the status bar plugin in a simulated window of 390 by 844 and checks the web view's frame,
 * the coloured strip above it and the events the page hears. Commands go in under one callback id,
 * while "_ready" registers another that stays open for visibility changes and taps. The simulated
 * bar, web view and run loop are shared state: a test sets heights and insets first and then asks
 * for a layout, or advances the clock where the layout is delayed. A second fixture repeats the
 * start with preferences in the configuration.
 */
#include <gtest/gtest.h>

#include "plugins/statusbar/TVLStatusBar.h"
#include "runtime/TVLNotifications.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

class TVLStatusBarTest : public ::testing::Test {
 protected:
  // With these defaults the web view starts out overlaid by a visible bar 20 points high; the
  // tests below count on that.
  explicit TVLStatusBarTest(const std::string& preferences = "", json info = json::object())
      : host({.features = {{"StatusBar", "TVLStatusBar"}}, .config = preferences, .info = info.dump()}) {}

  SimStatusBar& bar() { return *host.sim->statusBar; }
  SimView& web() { return *host.sim->webView(); }
  std::shared_ptr<TVLStatusBar> plugin() { return host.plugin<TVLStatusBar>("StatusBar"); }
  // Commands use the id "Bar" so that whatever they answer stays out of events(), which reads
  // "Events" alone.
  void call(const std::string& action, json arguments = json::array()) {
    host.call("Bar", "StatusBar", action, arguments);
  }
  // The pointer is borrowed from the plugin and is null if there is no background view, so tests
  // turn overlaying off first.
  SimView* background() { return dynamic_cast<SimView*>(plugin()->statusBarBackgroundView().get()); }
  // Each message must leave the callback open, since one "_ready" call receives all the later
  // events.
  std::vector<json> events() {
    std::vector<json> messages;
    for (const auto& answer : host.answersFor("Events")) {
      EXPECT_TRUE(answer.keepCallback);
      messages.push_back(answer.message);
    }
    return messages;
  }
  // Dereferences background() unchecked, so a background view must exist.
  Color backgroundColor() { return background()->backgroundColor(); }

  SimHost host;
};

TEST_F(TVLStatusBarTest, LaysTheWebViewOutAroundTheStatusBar) {
  struct Case {
    bool overlays;
    double barHeight;
    double topInset;
    double y;
  };
  auto statusBar = plugin();
  // Only the 40-point bar moves an overlaid web view, by 20 whether the inset is 40 or 20; when
  // not overlaid, the view starts at the bar's height. The expected height is 844 - y, so the
  // bottom edge stays put: y 20 gives 824.
  for (auto [overlays, barHeight, topInset, y] : {
           Case{false, 20, 0, 20},  Case{false, 0, 0, 0},   Case{true, 47, 47, 0},
           Case{true, 40, 40, 20},  Case{true, 40, 20, 20}, Case{true, 20, 0, 0},
           Case{true, 20, 47, 0},
       }) {
    call("overlaysWebView", json::array({overlays}));
    bar().height = barHeight;
    web().setSafeAreaInsets({topInset, 0, 0, 0});
    // The height and inset changed after the command ran, so the layout is asked for by hand.
    statusBar->resizeWebView();
    EXPECT_EQ(web().frame(), (Rect{0, y, 390, 844 - y}))
        << overlays << " " << barHeight << " " << topInset;
  }
  // Without a window the screen gives the bounds.
  host.sim->viewTree->window = Rect{};
  host.sim->viewTree->screen = Rect{0, 0, 400, 800};
  statusBar->resizeWebView();
  EXPECT_EQ(host.sim->viewTree->root().frame(), (Rect{0, 0, 400, 800}));
}

// The page pads for the strip with a CSS custom property that follows every change; each new
// document hears it at its ready.
TEST_F(TVLStatusBarTest, TellsThePageHowMuchOfItsTopTheStripCovers) {
  // Takes the text between the last ", '" and the last "')" of the newest script that names the
  // property: one ending in ", '20px')" gives 20px, the 3 skipping comma, space and quote. Such a
  // script must exist, so this is used only after "_ready".
  auto covered = [&] {
    std::string last;
    for (const auto& script : host.evaluatedScripts())
      if (script.find("--tavolin-status-bar-height") != std::string::npos) last = script;
    return last.substr(last.rfind(", '") + 3, last.rfind("')") - last.rfind(", '") - 3);
  };
  auto published = [&] {
    auto scripts = host.evaluatedScripts();
    return std::count_if(scripts.begin(), scripts.end(),
                         [](const std::string& s) { return s.find("--tavolin-status-bar") != s.npos; });
  };
  plugin()->resizeWebView();
  EXPECT_EQ(published(), 0) << "no page module listens yet";
  host.call("Events", "StatusBar", "_ready");
  EXPECT_EQ(covered(), "20px");
  // A web view that starts below the bar has nothing covered; overlaid from y 0, it has all 20
  // points covered.
  call("overlaysWebView", json::array({false}));
  EXPECT_EQ(covered(), "0px");
  call("overlaysWebView", json::array({true}));
  EXPECT_EQ(covered(), "20px");
  call("hide");
  EXPECT_EQ(covered(), "0px");
  call("show");
  EXPECT_EQ(covered(), "20px");
  // Below a safe area that the strip only partly covers, only that part.
  bar().height = 40;
  web().setSafeAreaInsets({20, 0, 0, 0});
  // The web view now starts at 20, so the 40-point strip covers 40 - 20 = 20 of it.
  plugin()->resizeWebView();
  EXPECT_EQ(covered(), "20px");
  auto before = published();
  // An unchanged value is not sent again by a resize, only by "_ready".
  plugin()->resizeWebView();
  EXPECT_EQ(published(), before);
  host.call("Events", "StatusBar", "_ready");
  EXPECT_EQ(published(), before + 1);
}

TEST_F(TVLStatusBarTest, FillsTheStatusBarAreaWithTheBackgroundWhenNotOverlaying) {
  call("backgroundColorByHexString", json::array({"#00ff00"}));
  call("overlaysWebView", json::array({false}));
  // The same pointer is used across hide and show: the plugin keeps this view while it is out of
  // the tree and puts it back, rather than making another.
  SimView* view = background();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->superview(), web().superview());
  EXPECT_EQ(view->frame(), (Rect{0, 0, 390, 20}));
  EXPECT_EQ(view->autoresizingMask(), 34u);
  EXPECT_EQ(view->backgroundColor(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(web().frame(), (Rect{0, 20, 390, 824}));

  call("hide");
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(web().frame(), (Rect{0, 0, 390, 844}));
  call("show");
  EXPECT_EQ(view->superview(), web().superview());
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(web().frame(), (Rect{0, 20, 390, 824}));

  // Text in place of a boolean counts as true, so the web view is overlaid again and the strip
  // goes.
  call("overlaysWebView", json::array({"not a number"}));
  EXPECT_TRUE(plugin()->statusBarOverlaysWebView());
  EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(TVLStatusBarTest, SettingTheSameOverlayResizesNothing) {
  auto statusBar = plugin();
  // Overlaying is already on. This frame matches no layout, so a needless resize would show by
  // replacing it.
  web().setFrame(Rect{1, 2, 3, 4});
  call("overlaysWebView", json::array({true}));
  EXPECT_EQ(web().frame(), (Rect{1, 2, 3, 4}));
}

TEST_F(TVLStatusBarTest, ColoursTheBackgroundFromHexStringsAndNames) {
  call("overlaysWebView", json::array({false}));
  call("backgroundColorByHexString", json::array({"#ff0000"}));
  EXPECT_EQ(backgroundColor(), (Color{1, 0, 0, 1}));
  // Each lacks the "#" or has fewer than six digits, and leaves the red in place.
  for (json ignored : {json("#f00"), json("ff0000"), json("#12345")}) {
    call("backgroundColorByHexString", json::array({ignored}));
    EXPECT_EQ(backgroundColor(), (Color{1, 0, 0, 1})) << ignored;
  }
  call("backgroundColorByName", json::array({"blue"}));
  EXPECT_EQ(backgroundColor(), (Color{0, 0, 1, 1}));
  // An unknown name changes nothing, unlike an argument that is not text.
  call("backgroundColorByName", json::array({"noSuch"}));
  EXPECT_EQ(backgroundColor(), (Color{0, 0, 1, 1}));
  // A named colour is not kept: a new background view gets the last hexadecimal one.
  call("overlaysWebView", json::array({true}));
  call("overlaysWebView", json::array({false}));
  EXPECT_EQ(backgroundColor(), (Color{1, 0, 0, 1}));
  // Arguments that are not text fall back to black.
  call("backgroundColorByName", json::array({7}));
  EXPECT_EQ(backgroundColor(), (Color{0, 0, 0, 1}));
  // White comes first so that the black after the null argument cannot be left over from the step
  // before.
  call("backgroundColorByHexString", json::array({"#ffffff"}));
  call("backgroundColorByHexString", json::array({nullptr}));
  EXPECT_EQ(backgroundColor(), (Color{0, 0, 0, 1}));
  // More digits make a larger number, of which the last six are the colour; never translucent.
  call("backgroundColorByHexString", json::array({"#FF000080"}));
  EXPECT_EQ(backgroundColor(), (Color{0, 0, 128 / 255.0, 1}));
  // None of these commands answers, not even the ignored ones.
  EXPECT_TRUE(host.answers().empty());
}

TEST_F(TVLStatusBarTest, ReportsVisibilityAndTapsToTheReadyCallbackUntilReset) {
  auto statusBar = plugin();
  // A tap before "_ready" has no callback to go to and is not saved up for later: the list of
  // events below starts with the visibility.
  EXPECT_EQ(host.sim->viewTree->tapStatusBar(), 1);
  EXPECT_TRUE(host.answers().empty());

  // Registering is answered with the current visibility, the first true in the list.
  host.call("Events", "StatusBar", "_ready");
  host.sim->viewTree->tapStatusBar();
  host.sim->viewTree->tapStatusBar();
  call("hide");
  call("hide");  // already hidden: only the wish changes
  EXPECT_FALSE(statusBar->statusBarVisible());
  call("show");
  EXPECT_EQ(events(), (std::vector<json>{true, {{"type", "tap"}}, {{"type", "tap"}}, false, true}));

  // The reset drops the callback, so the tap and the hide after it add nothing to the five events.
  host.sim->platform.notificationCenter->post(TVLPluginResetNotification,
                                              host.sim->webView().get());
  host.sim->viewTree->tapStatusBar();
  call("hide");
  host.settle();
  EXPECT_EQ(events().size(), 5u);
}

TEST_F(TVLStatusBarTest, StylesGoThroughTheControllersWishes) {
  call("styleLightContent");
  EXPECT_EQ(bar().style, StatusBarStyleLightContent);
  EXPECT_EQ(plugin()->viewControllerStatusBar().preferredStatusBarStyle(), 1);
  // The version is read when the command runs, not when the plugin is made: 13.0 and 17.4 give
  // style 3, 12.5 gives 0.
  for (auto [version, style] : {std::pair{"13.0", 3}, std::pair{"17.4", 3}, std::pair{"12.5", 0}}) {
    host.sim->deviceFacts->version = version;
    call("styleDefault");
    EXPECT_EQ(bar().style, style) << version;
  }
  call("hide");
  EXPECT_TRUE(plugin()->viewControllerStatusBar().prefersStatusBarHidden());
  // With the default info the bar is not changed directly; the appearance is updated from the
  // controller's wishes. The preferences test sets the info key to false and expects the two
  // counts the other way round.
  EXPECT_EQ(bar().directChanges, 0);
  EXPECT_GT(bar().appearanceUpdates, 0);
}

TEST_F(TVLStatusBarTest, ResizesAfterTheFrameChangesAndBeforeTheViewAppears) {
  call("overlaysWebView", json::array({false}));
  bar().setHeight(40);
  host.settle();
  // Settling alone leaves the old frame: the resize waits on the run loop's clock and is done by
  // 0.1 seconds.
  EXPECT_EQ(web().frame().y, 20);
  host.sim->runLoop->advance(0.1);
  EXPECT_EQ(web().frame().y, 40);
  EXPECT_EQ(background()->frame().height, 40);

  // The frame is emptied so that the layout checked below must come from viewWillAppear: 844 - 40
  // = 804 points high.
  web().setFrame(Rect{});
  host.controller->viewWillAppear();
  host.sim->runLoop->advance(0.1);
  EXPECT_EQ(web().frame(), (Rect{0, 40, 390, 804}));
}

TEST_F(TVLStatusBarTest, LeavesScrollToTopToTheTapDetectorByDefault) {
  plugin();
  EXPECT_FALSE(web().scrollsToTop());
  // The detector covers the screen behind everything else.
  const auto& subviews = host.sim->viewTree->root().subviews();
  ASSERT_GE(subviews.size(), 3u);
  EXPECT_EQ(subviews.front()->frame(), host.sim->viewTree->screen);
  EXPECT_EQ(subviews[1].get(), host.sim->webView().get());
}

// Sets overlaying, style and scroll-to-top away from the defaults, together with the info key
// under which the bar is changed directly.
class TVLStatusBarPreferencesTest : public TVLStatusBarTest {
 protected:
  TVLStatusBarPreferencesTest()
      : TVLStatusBarTest(
            "<preference name='StatusBarBackgroundColor' value='FF0000'/>"
            "<preference name='StatusBarStyle' value='LightContent'/>"
            "<preference name='StatusBarDefaultScrollToTop' value='true'/>"
            "<preference name='StatusBarOverlaysWebView' value='false'/>",
            {{"UIViewControllerBasedStatusBarAppearance", false}}) {}
};

TEST_F(TVLStatusBarPreferencesTest, ReadsThePreferencesAtStartAndAtReady) {
  auto statusBar = plugin();
  EXPECT_TRUE(web().scrollsToTop());
  EXPECT_EQ(bar().style, StatusBarStyleLightContent);
  EXPECT_EQ(bar().appearanceUpdates, 0);
  EXPECT_GT(bar().directChanges, 0);
  // The preference's first character is always skipped: "FF0000" reads as 0x0F0000.
  EXPECT_EQ(backgroundColor(), (Color{15 / 255.0, 0, 0, 1}));
  // The strip is above the page before any page asks, and stays there at ready().
  EXPECT_FALSE(statusBar->statusBarOverlaysWebView());
  EXPECT_EQ(web().frame(), (Rect{0, 20, 390, 824}));

  // The page's wish lasts only until "_ready", which applies the preference again and puts the
  // strip back.
  call("overlaysWebView", json::array({true}));
  host.call("Events", "StatusBar", "_ready");
  EXPECT_FALSE(statusBar->statusBarOverlaysWebView());
  EXPECT_EQ(web().frame(), (Rect{0, 20, 390, 824}));
  EXPECT_EQ(events(), std::vector<json>{true});
}

}  // namespace
}  // namespace tvl::test
