#include "platform/linux/LinuxStatusBar.h"

namespace tvl {

Rect LinuxStatusBar::statusBarFrame() const {
  return Rect{0, 0, views_->rootView()->frame().width, 0};
}

void LinuxStatusBar::setStatusBarHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  center_->post(StatusBarHiddenDidChangeNotification, nullptr, hidden);
}

void LinuxStatusBar::setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) {
  style_ = preferredStyle;
  setStatusBarHidden(prefersHidden);
}

}  // namespace tvl
