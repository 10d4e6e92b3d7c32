/*
 * Drives the status bar for the page: commands and settings change its visibility, style and
 * background, and the web view is laid out again to match. Layout meets in resizeWebView, which
 * places the web view by _statusBarOverlaysWebView and the bar's frame and then publishes the
 * covered height. Visibility and style go either through the view controller's wishes or straight
 * to the platform, as a flag read once in pluginInitialize decides. Events to the page share one
 * callback, which _ready stores and onReset drops; without it nothing is sent. Platform
 * notifications and delayed steps hold the plugin weakly, so they may outlast it.
 */
#include "plugins/statusbar/TVLStatusBar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/Bundle.h"
#include "platform/DeviceFacts.h"
#include "platform/WebView.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/StatusBar.h"
#include "platform/Text.h"
#include "platform/ViewTree.h"
#include "plugins/device/TVLSystemVersion.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLStatusBar)

namespace {

// Reads an unsigned hexadecimal number as far as hex digits go, after blanks and an optional
// "0x"; too large a number gives the largest one.
std::uint32_t scanHexInt(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return 0;
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) i += 2;
  std::uint64_t value = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 16 + std::stoul(std::string(1, text[i]), nullptr, 16);
    // Checked after each digit, so `value` fits in 32 bits before the next multiplication and
    // cannot overflow its 64.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(value);
}

// The colours the page may name, as "<name>Color".
const std::map<std::string, Color>& namedColors() {
  // Built once, at the first call, and shared by later ones.
  static const std::map<std::string, Color> colors = {
      {"blackColor", {0, 0, 0, 1}},         {"darkGrayColor", {1 / 3.0, 1 / 3.0, 1 / 3.0, 1}},
      {"lightGrayColor", {2 / 3.0, 2 / 3.0, 2 / 3.0, 1}},
      {"whiteColor", {1, 1, 1, 1}},         {"grayColor", {0.5, 0.5, 0.5, 1}},
      {"redColor", {1, 0, 0, 1}},           {"greenColor", {0, 1, 0, 1}},
      {"blueColor", {0, 0, 1, 1}},          {"cyanColor", {0, 1, 1, 1}},
      {"yellowColor", {1, 1, 0, 1}},        {"magentaColor", {1, 0, 1, 1}},
      {"orangeColor", {1, 0.5, 0, 1}},      {"purpleColor", {0.5, 0, 0.5, 1}},
      {"brownColor", {0.6, 0.4, 0.2, 1}},   {"clearColor", {0, 0, 0, 0}}};
  return colors;
}

bool isZero(const Rect& rect) { return rect == Rect{}; }

}  // namespace

TVLStatusBar::TVLStatusBar() {
  defineActions<TVLStatusBar>({{"_ready:", &TVLStatusBar::_ready},
                               {"overlaysWebView:", &TVLStatusBar::overlaysWebView},
                               {"styleDefault:", &TVLStatusBar::styleDefault},
                               {"styleLightContent:", &TVLStatusBar::styleLightContent},
                               {"backgroundColorByName:", &TVLStatusBar::backgroundColorByName},
                               {"backgroundColorByHexString:",
                                &TVLStatusBar::backgroundColorByHexString},
                               {"hide:", &TVLStatusBar::hide},
                               {"show:", &TVLStatusBar::show}});
}

// The order counts. The appearance flag is read before a style is applied, because
// setStyleForStatusBar branches on it, and the overlay preference comes last, when the background
// view and its colour are there to be used.
void TVLStatusBar::pluginInitialize() {
  TVL_ASSERT_MAIN_THREAD();
  const Platform& system = platform();
  nlohmann::json based =
      system.bundle
          ? system.bundle->objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance")
          : nlohmann::json();
  // A false or a number 0 in the Info dictionary selects the direct calls to the platform. A
  // missing key, or a value of another type, counts as true.
  _uiviewControllerBasedStatusBarAppearance =
      based.is_boolean() ? based.get<bool>() : based.is_number() ? based != 0 : true;
  observe();
  // Overlaying is the starting state, so the background view made next is not put on screen yet.
  // setStatusBarOverlaysWebView acts on a change only, and a setting of false is such a change.
  _statusBarOverlaysWebView = true;
  initializeStatusBarBackgroundView();
  if (viewController()) viewController()->view()->setAutoresizesSubviews(true);
  if (auto color = settingForKey("StatusBarBackgroundColor"); color && color->is_string())
    _backgroundColorByHexString(color->get<std::string>());
  if (auto style = settingForKey("StatusBarStyle"); style && style->is_string())
    setStatusBarStyle(style->get<std::string>());
  bool scrollToTop = viewController() && viewController()->settings().tavolinBoolSettingForKey(
                                             "StatusBarDefaultScrollToTop", false);
  if (auto web = webView()) web->setScrollsToTop(scrollToTop);
  if (system.viewTree && viewController()) {
    // Taps on the status bar reach the page as events; the detector itself never scrolls.
    std::weak_ptr<TVLPlugin> weak = weak_from_this();
    _tapDetector = system.viewTree->makeStatusBarTapDetector(system.viewTree->screenBounds(), [weak] {
      if (auto self = weak.lock()) static_cast<TVLStatusBar&>(*self).fireTappedEvent();
    });
    auto host = viewController()->view();
    host->addSubview(_tapDetector);
    // At the back, the detector does not cover the other subviews of the host.
    host->sendSubviewToBack(*_tapDetector);
  }
  _statusBarVisible = !isStatusBarHidden();
  // A page that never loads the page module (a viewer, a bundled tool) is laid out as config.xml
  // says from the start, too.
  applyOverlayPreference();
}

void TVLStatusBar::applyOverlayPreference() {
  // Without a view controller settingForKey gives nothing, so past this line viewController() is
  // not null.
  if (!settingForKey("StatusBarOverlaysWebView")) return;
  setStatusBarOverlaysWebView(
      viewController()->settings().tavolinBoolSettingForKey("StatusBarOverlaysWebView", true));
  // The setter returns early when overlaying was already on, so the layout is done here for that
  // case. When the setting turns overlaying off, the setter has done it itself.
  if (_statusBarOverlaysWebView) resizeWebView();
}

void TVLStatusBar::observe() {
  const auto& center = platform().notificationCenter;
  if (!center) return;
  // Observers kept in observations_ would hold the plugin for ever through a strong pointer. The
  // weak one makes a late notification do nothing; the cast is sound because it was taken from
  // this very object.
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  auto on = [&](const char* name, std::function<void(TVLStatusBar&, const Notification&)> call) {
    observations_.push_back(center->addObserver(name, [weak, call](const Notification& n) {
      if (auto self = weak.lock()) call(static_cast<TVLStatusBar&>(*self), n);
    }));
  };
  on(StatusBarHiddenDidChangeNotification, [](TVLStatusBar& s, const Notification& n) {
    // The notification's value says whether the bar is hidden, and the page is told the opposite,
    // whether it is visible. A value that is not a boolean counts as visible.
    s.updateIsVisible(!(n.value.is_boolean() && n.value.get<bool>()));
    s.publishCoveredHeight();
  });
  on(StatusBarDidChangeFrameNotification, [](TVLStatusBar& s, auto&) { s.statusBarDidChangeFrame(); });
  on(TVLViewWillAppearNotification, [](TVLStatusBar& s, auto&) { s.tavolinViewWillAppear(); });
}

// The callback belongs to the document that is going away, so events stop until the next _ready.
// The published height is forgotten with it, or an equal height would be held back from the new
// document.
void TVLStatusBar::onReset() {
  _eventsCallbackId.reset();
  publishedCoveredHeight_.reset();
}

std::optional<json> TVLStatusBar::settingForKey(const std::string& key) const {
  if (!viewController()) return std::nullopt;
  // Settings are looked up in lower case: "StatusBarStyle" is asked for as "statusbarstyle".
  return viewController()->settings().tavolinSettingForKey(asciiLowercase(key));
}

Rect TVLStatusBar::statusBarFrame() const {
  const auto& statusBar = platform().statusBar;
  return statusBar ? statusBar->statusBarFrame() : Rect{};
}

bool TVLStatusBar::isStatusBarHidden() const {
  const auto& statusBar = platform().statusBar;
  // With no status bar service the bar counts as hidden, so hide() returns early and the covered
  // height is 0.
  return !statusBar || statusBar->isStatusBarHidden();
}

// Actions.

void TVLStatusBar::_ready(const TVLInvokedUrlCommand& command) {
  // Stored first, because publishCoveredHeight and updateIsVisible do nothing without it.
  _eventsCallbackId = command.callbackId();
  // A new document has no height yet; it has one before its ready() resolves.
  publishedCoveredHeight_.reset();
  // Puts the configured layout back for the new document, whatever an earlier page chose with
  // overlaysWebView.
  applyOverlayPreference();
  // Needed when no overlay setting exists and so no layout ran. If the layout has just published
  // the same height, this call sends nothing.
  publishCoveredHeight();
  updateIsVisible(!isStatusBarHidden());
}

void TVLStatusBar::overlaysWebView(const TVLInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  // A boolean is taken as it is and a number is true unless 0. With neither, the 1 stands in and
  // the bar overlays the page.
  bool overlays = value.boolean().value_or(value.number().value_or(1) != 0);
  setStatusBarOverlaysWebView(overlays);
}

void TVLStatusBar::styleDefault(const TVLInvokedUrlCommand&) {
  const auto& facts = platform().deviceFacts;
  // From system version 13.0 on, dark content is asked for explicitly. An older version, or one
  // that cannot be read, gets the default style.
  bool recent = facts && TVLCompareSystemVersion(facts->systemVersion(), "13.0") >= 0;
  setStyleForStatusBar(recent ? StatusBarStyleDarkContent : StatusBarStyleDefault);
}

void TVLStatusBar::styleLightContent(const TVLInvokedUrlCommand&) {
  setStyleForStatusBar(StatusBarStyleLightContent);
}

void TVLStatusBar::backgroundColorByName(const TVLInvokedUrlCommand& command) {
  std::string name(*command.argumentAtIndex(0, "black", TVLArgumentKind::String).string());
  // "red" is looked up as "redColor", with case counting. An unknown name leaves the colour as it
  // was.
  auto it = namedColors().find(name + "Color");
  if (it != namedColors().end() && _statusBarBackgroundView)
    _statusBarBackgroundView->setBackgroundColor(it->second);
}

void TVLStatusBar::backgroundColorByHexString(const TVLInvokedUrlCommand& command) {
  std::string text(*command.argumentAtIndex(0, "#000000", TVLArgumentKind::String).string());
  // Wants "#" and at least six more characters, as in "#FF8000"; shorter text is ignored. The
  // setting read in pluginInitialize does not pass through this check.
  if (text.empty() || text[0] != '#' || text.size() < 7) return;
  _backgroundColorByHexString(text);
}

void TVLStatusBar::hide(const TVLInvokedUrlCommand&) {
  // Recorded before the early return, so statusBarVisible() tells the page's last wish even when
  // the bar was hidden already.
  _statusBarVisible = false;
  if (isStatusBarHidden()) return;
  // The bar changes first, since resizeWebView reads its frame and publishes whether it is hidden.
  hideStatusBar();
  if (_statusBarBackgroundView) _statusBarBackgroundView->removeFromSuperview();
  resizeWebView();
  if (_statusBarBackgroundView) _statusBarBackgroundView->setHidden(true);
}

void TVLStatusBar::show(const TVLInvokedUrlCommand&) {
  _statusBarVisible = true;
  if (!isStatusBarHidden()) return;
  showStatusBar();
  resizeWebView();
  auto web = webView();
  // The strip goes back on screen only when the web view lies below the bar. It is resized first,
  // because the bar's frame may have changed while it was off screen.
  if (!_statusBarOverlaysWebView) {
    resizeStatusBarBackgroundView();
    if (web && web->superview() && _statusBarBackgroundView)
      web->superview()->addSubview(_statusBarBackgroundView);
  }
  if (_statusBarBackgroundView) _statusBarBackgroundView->setHidden(false);
}

// Visibility and style.

void TVLStatusBar::setStatusBarStyle(const std::string& statusBarStyle) {
  // Takes the name in any letter case and ignores others than the two below. The actions do not
  // look at their command, so an empty one will do.
  std::string style = asciiLowercase(statusBarStyle);
  TVLInvokedUrlCommand none(json::array(), std::nullopt, std::nullopt, std::nullopt);
  if (style == "default") styleDefault(none);
  if (style == "lightcontent") styleLightContent(none);
}

void TVLStatusBar::setStyleForStatusBar(int style) {
  TVL_ASSERT_MAIN_THREAD();
  const auto& statusBar = platform().statusBar;
  if (!statusBar) return;
  // The wish is stored before the refresh, because the platform reads it during the update. On the
  // other path the platform takes the style at once.
  if (_uiviewControllerBasedStatusBarAppearance) {
    _viewControllerStatusBar.setSb_statusBarStyle(style);
    refreshStatusBarAppearance();
  } else {
    statusBar->setStatusBarStyle(style);
  }
}

void TVLStatusBar::refreshStatusBarAppearance() {
  if (const auto& statusBar = platform().statusBar)
    _viewControllerStatusBar.setNeedsStatusBarAppearanceUpdate(*statusBar);
}

// Follows the same two paths as setStyleForStatusBar: store the wish and refresh, or set the
// platform's state directly.
void TVLStatusBar::applyHidden(bool hidden) {
  TVL_ASSERT_MAIN_THREAD();
  const auto& statusBar = platform().statusBar;
  if (!statusBar) return;
  if (_uiviewControllerBasedStatusBarAppearance) {
    _viewControllerStatusBar.setSb_hideStatusBar(hidden);
    refreshStatusBarAppearance();
  } else {
    statusBar->setStatusBarHidden(hidden);
  }
}

void TVLStatusBar::hideStatusBar() { applyHidden(true); }

void TVLStatusBar::showStatusBar() { applyHidden(false); }

// Background and layout.

void TVLStatusBar::_backgroundColorByHexString(const std::string& text) {
  // Drops the first character unseen, then reads hex digits. "#FF8000" gives 0xFF8000, so red is
  // 255/255, green 128/255 and blue 0. Bits above the low 24 are ignored and the colour is opaque.
  std::uint32_t value = scanHexInt(text.empty() ? text : text.substr(1));
  Color color{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
              1};
  // Kept apart from the view, so that initializeStatusBarBackgroundView can colour the view it
  // makes later.
  _statusBarBackgroundColor = color;
  if (_statusBarBackgroundView) _statusBarBackgroundView->setBackgroundColor(color);
}

// Makes a new view and leaves adding it to the caller. The one it replaces is off screen: this
// runs at the start and when overlaying is turned off, and turning it on had removed the strip.
void TVLStatusBar::initializeStatusBarBackgroundView() {
  TVL_ASSERT_MAIN_THREAD();
  const Platform& system = platform();
  if (!system.viewTree) return;
  Rect frame = statusBarFrame();
  // Upside down, the bar's frame can lie at the window's far end: y 1004 and height 20 in a window
  // 1024 high. The strip then starts at 0 instead.
  if (system.statusBar &&
      system.statusBar->statusBarOrientation() == InterfaceOrientationPortraitUpsideDown &&
      frame.y + frame.height == system.viewTree->windowBounds().height)
    frame.y = 0;
  _statusBarBackgroundView = system.viewTree->makeView(frame);
  if (_statusBarBackgroundColor) _statusBarBackgroundView->setBackgroundColor(*_statusBarBackgroundColor);
  _statusBarBackgroundView->setAutoresizingMask(AutoresizingFlexibleWidth |
                                                AutoresizingFlexibleBottomMargin);
  _statusBarBackgroundView->setAutoresizesSubviews(true);
}

void TVLStatusBar::resizeStatusBarBackgroundView() {
  if (!_statusBarBackgroundView) return;
  Rect status = statusBarFrame();
  Rect frame = _statusBarBackgroundView->frame();
  // Takes just the size from the bar and keeps the position, so a y set to 0 at creation stays.
  _statusBarBackgroundView->setFrame(Rect{frame.x, frame.y, status.width, status.height});
}

void TVLStatusBar::resizeWebView() {
  TVL_ASSERT_MAIN_THREAD();
  const Platform& system = platform();
  auto web = webView();
  if (!system.viewTree || !web || !viewController()) return;
  Rect bounds = system.viewTree->windowBounds();
  // Window bounds of zero size would leave the page with no area, so the screen's are used
  // instead.
  if (isZero(bounds)) bounds = system.viewTree->screenBounds();
  viewController()->view()->setFrame(bounds);
  // The web view fills the bounds before its safe area is read below, because the inset depends on
  // where the view lies; an earlier offset would otherwise enter the sum.
  web->setFrame(bounds);
  double height = statusBarFrame().height;
  double y = 0;
  if (!_statusBarOverlaysWebView) {
    y = height;
  } else {
    float top = static_cast<float>(web->safeAreaInsets().top);
    // Moves an overlaying page down by what the bar has grown beyond the inset: height 40 over an
    // inset of 20 gives 20, and equal values give 0. An inset of exactly 40 gives 20 whatever the
    // height. With no inset, or a bar lower than it, y stays 0.
    if (height >= top && top > 0) y = top == 40 ? 20 : height - top;
  }
  // The height shrinks by the same y, so the bottom edge stays put: bounds 800 high with y 20
  // leave 780.
  web->setFrame(Rect{bounds.x, y, bounds.width, bounds.height - y});
  // Runs last, since the covered height is worked out from the web view's new frame.
  publishCoveredHeight();
}

// How much of the page's top the strip covers, as a CSS custom property of the document
// element, so that a page can pad for it: `padding-top: var(--tavolin-status-bar-height, 0px)`.
// Only a document whose page module has started hears it.
void TVLStatusBar::publishCoveredHeight() {
  auto web = webView();
  auto delegate = commandDelegate();
  if (!web || !delegate || !_eventsCallbackId) return;
  Rect bar = statusBarFrame();
  // A bar from 0 to 47 over a web view at y 0 covers 47. With the web view at y 47 it covers 0,
  // and max keeps the value from going negative for one placed lower still.
  double covered = isStatusBarHidden() ? 0 : std::max(0.0, bar.y + bar.height - web->frame().y);
  // An empty optional equals no number, so the first height after a reset is sent, even 0. Later
  // calls send changes alone.
  if (publishedCoveredHeight_ == covered) return;
  publishedCoveredHeight_ = covered;
  // Not scheduled: it reaches the page before the answers sent after it.
  delegate->evalJs(
      fmt::format("document.documentElement.style.setProperty('--tavolin-status-bar-height', '{}px')",
                  covered),
      false);
}

void TVLStatusBar::setStatusBarOverlaysWebView(bool overlays) {
  TVL_ASSERT_MAIN_THREAD();
  if (overlays == _statusBarOverlaysWebView) return;
  // Set before resizeWebView, which chooses the web view's position by it.
  _statusBarOverlaysWebView = overlays;
  resizeWebView();
  if (overlays) {
    if (_statusBarBackgroundView) _statusBarBackgroundView->removeFromSuperview();
    return;
  }
  // Makes a fresh strip for the bar's present frame. It is added to the web view's superview, as a
  // sibling, since the web view now starts below the bar.
  initializeStatusBarBackgroundView();
  auto web = webView();
  if (web && web->superview() && _statusBarBackgroundView)
    web->superview()->addSubview(_statusBarBackgroundView);
}

// Events.

void TVLStatusBar::updateIsVisible(bool visible) {
  // Visibility goes out as a bare boolean and a tap as an object with "type"; the page tells them
  // apart by that, as both use one callback. Keeping the callback is what lets further events
  // follow.
  if (!_eventsCallbackId) return;
  auto result = TVLPluginResult::resultWithStatusMessageAsBool(TVLResultStatus_OK, visible);
  result.setKeepCallbackAsBool(true);
  sendPluginResult(result, _eventsCallbackId);
}

void TVLStatusBar::fireTappedEvent() {
  TVL_ASSERT_MAIN_THREAD();
  if (!_eventsCallbackId) return;
  auto result = TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK,
                                                                     json{{"type", "tap"}});
  result.setKeepCallbackAsBool(true);
  sendPluginResult(result, _eventsCallbackId);
}

// The weak pointer lets the plugin go away during the wait, and the step is then skipped. Without
// a run loop the step is dropped, not run at once.
void TVLStatusBar::later(void (TVLStatusBar::*step)()) {
  const auto& runLoop = platform().runLoop;
  if (!runLoop) return;
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  runLoop->postAfter(0.1, [weak, step] {
    if (auto self = weak.lock()) (static_cast<TVLStatusBar&>(*self).*step)();
  });
}

void TVLStatusBar::tavolinViewWillAppear() { later(&TVLStatusBar::resizeWebView); }

// The steps wait so that they read the bar's frame after the change has settled. Each reads it
// anew when it runs, so several notifications in a row end in the same layout.
void TVLStatusBar::statusBarDidChangeFrame() {
  TVL_ASSERT_MAIN_THREAD();
  later(&TVLStatusBar::resizeStatusBarBackgroundView);
  later(&TVLStatusBar::resizeWebView);
}

}  // namespace tvl
