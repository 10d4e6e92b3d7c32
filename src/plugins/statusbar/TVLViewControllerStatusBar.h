#pragma once

#include <optional>

namespace tvl {

class StatusBar;

// The host view controller's wishes for the status bar, which the platform reads when asked to
// update its appearance. Kept by the status bar service, one per controller.
class TVLViewControllerStatusBar {
 public:
  std::optional<bool> sb_hideStatusBar() const { return sb_hideStatusBar_; }
  void setSb_hideStatusBar(bool hide) { sb_hideStatusBar_ = hide; }
  std::optional<int> sb_statusBarStyle() const { return sb_statusBarStyle_; }
  void setSb_statusBarStyle(int style) { sb_statusBarStyle_ = style; }

  bool prefersStatusBarHidden() const { return sb_hideStatusBar_.value_or(false); }
  int preferredStatusBarStyle() const { return sb_statusBarStyle_.value_or(0); }
  void setNeedsStatusBarAppearanceUpdate(StatusBar& statusBar) const;

 private:
  std::optional<bool> sb_hideStatusBar_;
  std::optional<int> sb_statusBarStyle_;
};

}  // namespace tvl
