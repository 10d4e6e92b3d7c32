#pragma once

#include <memory>

#include "platform/NotificationCenter.h"
#include "platform/StatusBar.h"

namespace tvl {

// A status bar of a height a test sets; hiding it and changing its height post the platform's
// notifications.
class SimStatusBar : public StatusBar {
 public:
  explicit SimStatusBar(std::shared_ptr<NotificationCenter> center) : center_(std::move(center)) {}

  Rect statusBarFrame() const override;
  int statusBarOrientation() const override { return orientation; }
  bool isStatusBarHidden() const override { return hidden_; }
  void setStatusBarHidden(bool hidden) override;
  void setStatusBarStyle(int newStyle) override;
  void setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) override;

  // The system's side.
  void setHeight(double newHeight);

  double width = 390;
  double height = 20;
  double y = 0;
  int orientation = InterfaceOrientationPortrait;
  int style = StatusBarStyleDefault;
  int directChanges = 0;
  int appearanceUpdates = 0;

 private:
  void applyHidden(bool hidden);

  std::shared_ptr<NotificationCenter> center_;
  bool hidden_ = false;
};

}  // namespace tvl
