#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "LinuxHandles.h"
#include "platform/View.h"

namespace tvl {

// A view as a GTK overlay: subviews are placed at their frames and follow their superview's size
// changes by their autoresizing masks; a subview whose frame covers its superview when it is
// added, with no mask of its own, grows and shrinks with it (the host's full-size views follow
// the window). Main thread only.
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

  View* superview() const override { return superview_; }
  // Nothing on a desktop covers a view but the host's own status strip, which the service's
  // layout already accounts for.
  EdgeInsets safeAreaInsets() const override { return {}; }
  void setAutoresizesSubviews(bool autoresizes) override { autoresizesSubviews_ = autoresizes; }
  void setScrollsToTop(bool scrollsToTop) override { scrollsToTop_ = scrollsToTop; }
  bool scrollsToTop() const { return scrollsToTop_; }

  void setCornerRadius(double radius) override;
  void setShadow(const Shadow& shadow) override;
  void setAutoresizingMask(unsigned mask) override { autoresizingMask_ = mask; }
  void setUserInteractionEnabled(bool enabled) override;
  void setExclusiveTouch(bool exclusive) override { (void)exclusive; }
  void setTapHandler(std::function<void()> handler) override;
  void animateAlpha(double alpha, const Animation& animation, std::function<void()> done) override;

  GtkWidget* widget() const { return overlay_.get(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }

 protected:
  // The widget that takes the keyboard focus.
  virtual GtkWidget* focusWidget() const { return widget(); }

 private:
  class Fade;

  static LinuxView* from(GtkWidget* widget);
  bool placeChild(GtkWidget* child, GdkRectangle* allocation);
  void autoresize(Size from, Size to);
  void detach(LinuxView& child);
  void applyAlpha(double alpha);
  void updateTargeting();
  void applyStyle();

  GRef<GtkWidget> overlay_;
  SignalConnection childPosition_;
  Rect frame_;
  // The size the subviews were last laid out for.
  Size laidOutSize_;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool scrollsToTop_ = false;
  bool userInteractionEnabled_ = true;
  LinuxView* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::optional<Color> background_;
  double cornerRadius_ = 0;
  std::optional<Shadow> shadow_;
  GRef<GtkCssProvider> style_;
  std::function<void()> tapHandler_;
  GRef<GtkGesture> tap_;
  SignalConnection tapReleased_;
  std::unique_ptr<Fade> fade_;
};

}  // namespace tvl
