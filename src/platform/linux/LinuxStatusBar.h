#pragma once

#include <memory>

#include "platform/NotificationCenter.h"
#include "platform/StatusBar.h"
#include "platform/ViewTree.h"

namespace tvl {

// A desktop window has no system status bar above its content: the bar is a strip of height 0
// at the window's top edge. Showing and hiding it are kept and told as on the phone, so that
// a page's requests are answered. Main thread only.
class LinuxStatusBar : public StatusBar {
 public:
  LinuxStatusBar(std::shared_ptr<NotificationCenter> center, std::shared_ptr<ViewTree> views)
      : center_(std::move(center)), views_(std::move(views)) {}

  Rect statusBarFrame() const override;
  int statusBarOrientation() const override { return InterfaceOrientationPortrait; }
  bool isStatusBarHidden() const override { return hidden_; }
  void setStatusBarHidden(bool hidden) override;
  void setStatusBarStyle(int style) override { style_ = style; }
  void setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) override;

 private:
  std::shared_ptr<NotificationCenter> center_;
  std::shared_ptr<ViewTree> views_;
  bool hidden_ = false;
  int style_ = StatusBarStyleDefault;
};

}  // namespace tvl
