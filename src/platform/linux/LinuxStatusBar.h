#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "GLibSource.h"
#include "LinuxHandles.h"
#include "platform/StatusBar.h"

namespace tvl {

class NotificationCenter;

// The status bar as a strip over the top edge of the window: the application's name and the
// time, in dark or light text over whatever lies beneath (the page, or the status-bar service's
// background view). A click on it is the status-bar tap. Main thread only.
class LinuxStatusBar : public StatusBar {
 public:
  LinuxStatusBar(std::shared_ptr<NotificationCenter> center, std::string title, double height,
                 std::function<double()> windowWidth, std::function<void()> tapped);
  ~LinuxStatusBar() override;
  LinuxStatusBar(const LinuxStatusBar&) = delete;
  LinuxStatusBar& operator=(const LinuxStatusBar&) = delete;

  Rect statusBarFrame() const override;
  int statusBarOrientation() const override { return InterfaceOrientationPortrait; }
  bool isStatusBarHidden() const override { return hidden_; }
  void setStatusBarHidden(bool hidden) override;
  void setStatusBarStyle(int style) override;
  void setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) override;

  GtkWidget* widget() const { return strip_.get(); }
  int style() const { return style_; }

 private:
  void showTime();
  void applyHidden(bool hidden);

  std::shared_ptr<NotificationCenter> center_;
  double height_;
  std::function<double()> windowWidth_;
  std::function<void()> tapped_;
  GRef<GtkWidget> strip_;
  GtkWidget* clock_ = nullptr;
  GRef<GtkCssProvider> css_;
  SignalConnection click_;
  GLibSource clockTicks_;
  bool hidden_ = false;
  int style_ = StatusBarStyleDefault;
};

}  // namespace tvl
