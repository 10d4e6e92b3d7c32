/*
 * Models the status bar's state, counting direct changes apart from appearance updates, while both
 * routes share one path for hiding.
 */
#include "SimStatusBar.h"

#include "platform/MainThread.h"

namespace tvl {

// Hiding only flattens the frame: by default it goes from 390 by 20 to 390 by 0.
Rect SimStatusBar::statusBarFrame() const { return Rect{0, y, width, hidden_ ? 0 : height}; }

void SimStatusBar::setStatusBarHidden(bool hidden) {
  TVL_ASSERT_MAIN_THREAD();
  ++directChanges;
  applyHidden(hidden);
}

void SimStatusBar::setStatusBarStyle(int newStyle) {
  TVL_ASSERT_MAIN_THREAD();
  ++directChanges;
  style = newStyle;
}

void SimStatusBar::setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) {
  TVL_ASSERT_MAIN_THREAD();
  ++appearanceUpdates;
  style = preferredStyle;
  applyHidden(prefersHidden);
}

void SimStatusBar::setHeight(double newHeight) {
  height = newHeight;
  center_->post(StatusBarDidChangeFrameNotification);
}

void SimStatusBar::applyHidden(bool hidden) {
  // Hiding an already hidden bar posts nothing, though the callers' counters still rise.
  if (hidden == hidden_) return;
  hidden_ = hidden;
  center_->post(StatusBarHiddenDidChangeNotification, nullptr, hidden);
}

}  // namespace tvl
