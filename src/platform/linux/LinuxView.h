#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/View.h"
#include "platform/linux/GObjectPtr.h"

namespace tvl {

// A view as a GTK overlay: subviews are placed at their frames, and a subview whose frame
// covers its superview when it is added follows the superview's size from then on (the host's
// full-size views grow and shrink with the window). Main thread only.
class LinuxView : public virtual View {
 public:
  explicit LinuxView(Rect frame);
  ~LinuxView() override;
  LinuxView(const LinuxView&) = delete;
  LinuxView& operator=(const LinuxView&) = delete;

  Rect frame() const override;
  void setFrame(Rect frame) override;
  bool isHidden() const override;
  void setHidden(bool hidden) override;
  double alpha() const override;
  void setAlpha(double alpha, double seconds, std::function<void()> done) override;
  void setBackgroundColor(Color color) override;
  void addSubview(std::shared_ptr<View> child) override;
  void sendSubviewToBack(View& child) override;
  void removeFromSuperview() override;
  void becomeFirstResponder() override;

  GtkWidget* widget() const { return overlay_.get(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }

 protected:
  // The widget that takes the keyboard focus.
  virtual GtkWidget* focusWidget() const { return widget(); }

 private:
  class Fade;

  static LinuxView* from(GtkWidget* widget);
  bool placeChild(GtkWidget* child, GdkRectangle* allocation) const;
  void detach(LinuxView& child);
  void applyAlpha(double alpha);

  GObjectPtr<GtkWidget> overlay_;
  SignalConnection childPosition_;
  Rect frame_;
  bool fillsSuperview_ = false;
  LinuxView* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  GObjectPtr<GtkCssProvider> background_;
  std::unique_ptr<Fade> fade_;
};

}  // namespace tvl
