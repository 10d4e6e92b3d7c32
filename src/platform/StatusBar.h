#pragma once

#include "platform/Geometry.h"

namespace tvl {

// Posted by the platform on the notification centre: the status bar's hidden state changed
// (value: the new state as a boolean), and its frame changed.
inline constexpr const char* StatusBarHiddenDidChangeNotification =
    "StatusBarHiddenDidChangeNotification";
inline constexpr const char* StatusBarDidChangeFrameNotification =
    "StatusBarDidChangeFrameNotification";

// Interface orientation numbers; 2 is upside-down portrait.
enum InterfaceOrientation : int {
  InterfaceOrientationPortrait = 1,
  InterfaceOrientationPortraitUpsideDown = 2,
  InterfaceOrientationLandscapeRight = 3,
  InterfaceOrientationLandscapeLeft = 4,
};

// Style numbers: 0 default, 1 light content, 3 dark content.
enum StatusBarStyle : int {
  StatusBarStyleDefault = 0,
  StatusBarStyleLightContent = 1,
  StatusBarStyleDarkContent = 3,
};

// The strip at the top of the window that shows the system's status. Main thread only.
class StatusBar {
 public:
  virtual ~StatusBar() = default;

  // Its height is 0 while the bar is hidden.
  virtual Rect statusBarFrame() const = 0;
  virtual int statusBarOrientation() const = 0;
  virtual bool isStatusBarHidden() const = 0;
  // Applied directly by the application.
  virtual void setStatusBarHidden(bool hidden) = 0;
  virtual void setStatusBarStyle(int style) = 0;
  // Applied from the host view controller's wishes.
  virtual void setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) = 0;
};

}  // namespace tvl
