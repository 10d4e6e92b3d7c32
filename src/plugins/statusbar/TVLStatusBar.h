/*
 * Declares the status bar plugin, whose actions take a command from the page while the other
 * public methods do the work that actions, settings and notifications share. The fields hold what
 * has to outlast one call: the layout mode, the views, the page's callback and the last height
 * sent.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "plugins/statusbar/TVLViewControllerStatusBar.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

class View;

// Shows and hides the status bar, sets its style and background, keeps the web view under or
// below it, and tells the page about its visibility and taps on it. Main thread only.
class TVLStatusBar : public TVLPlugin {
 public:
  TVLStatusBar();

  void pluginInitialize() override;
  void onReset() override;

  void _ready(const TVLInvokedUrlCommand& command);
  void overlaysWebView(const TVLInvokedUrlCommand& command);
  void styleDefault(const TVLInvokedUrlCommand& command);
  void styleLightContent(const TVLInvokedUrlCommand& command);
  void backgroundColorByName(const TVLInvokedUrlCommand& command);
  void backgroundColorByHexString(const TVLInvokedUrlCommand& command);
  void hide(const TVLInvokedUrlCommand& command);
  void show(const TVLInvokedUrlCommand& command);

  std::optional<json> settingForKey(const std::string& key) const;
  void setStatusBarStyle(const std::string& statusBarStyle);
  void setStyleForStatusBar(int style);
  void refreshStatusBarAppearance();
  void hideStatusBar();
  void showStatusBar();
  void _backgroundColorByHexString(const std::string& text);
  void initializeStatusBarBackgroundView();
  void resizeStatusBarBackgroundView();
  void resizeWebView();
  void applyOverlayPreference();
  void publishCoveredHeight();
  void setStatusBarOverlaysWebView(bool overlays);
  void updateIsVisible(bool visible);
  void fireTappedEvent();
  void statusBarDidChangeFrame();
  void tavolinViewWillAppear();

  bool statusBarOverlaysWebView() const { return _statusBarOverlaysWebView; }
  bool statusBarVisible() const { return _statusBarVisible; }
  const std::shared_ptr<View>& statusBarBackgroundView() const { return _statusBarBackgroundView; }
  const TVLViewControllerStatusBar& viewControllerStatusBar() const { return _viewControllerStatusBar; }

 private:
  Rect statusBarFrame() const;
  bool isStatusBarHidden() const;
  void applyHidden(bool hidden);
  void observe();
  // Runs `step` on the main loop 0.1 s later, if the plugin still exists.
  void later(void (TVLStatusBar::*step)());

  // Changed through setStatusBarOverlaysWebView, which lays out the page again; set alone, it
  // would disagree with what is on screen.
  bool _statusBarOverlaysWebView = true;
  // Null when there is no view tree, so users test it first. It is replaced by a new view when
  // overlaying is turned off.
  std::shared_ptr<View> _statusBarBackgroundView;
  // Empty until a hex colour has been given; a strip made later starts with it.
  std::optional<Color> _statusBarBackgroundColor;
  // Chooses between the view controller's wishes and direct platform calls for both style and
  // visibility.
  bool _uiviewControllerBasedStatusBarAppearance = true;
  // Empty before _ready and after onReset, and no event is sent then.
  std::optional<std::string> _eventsCallbackId;
  // What the page last asked for with hide or show, at first the bar's real state. Notifications
  // do not change it.
  bool _statusBarVisible = true;
  std::shared_ptr<View> _tapDetector;
  TVLViewControllerStatusBar _viewControllerStatusBar;
  std::vector<Observation> observations_;
  // The last height sent to the current document; empty means that none was sent, which differs
  // from 0.
  std::optional<double> publishedCoveredHeight_;
};

}  // namespace tvl
