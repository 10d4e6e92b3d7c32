#pragma once

#include <functional>
#include <memory>

#include "platform/Geometry.h"

namespace tvl {

// How a view follows its parent's size changes; bits combine.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1,
  AutoresizingFlexibleWidth = 2,
  AutoresizingFlexibleRightMargin = 4,
  AutoresizingFlexibleTopMargin = 8,
  AutoresizingFlexibleHeight = 16,
  AutoresizingFlexibleBottomMargin = 32,
};

// A rectangle on screen that may hold other views.
class View {
 public:
  virtual ~View() = default;

  virtual Rect frame() const = 0;
  virtual void setFrame(Rect frame) = 0;
  virtual bool isHidden() const = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual double alpha() const = 0;
  // Animates to `alpha` over `seconds` (0: at once); `done` runs on the main thread at the end.
  virtual void setAlpha(double alpha, double seconds = 0, std::function<void()> done = {}) = 0;
  virtual void setBackgroundColor(Color color) = 0;
  virtual void addSubview(std::shared_ptr<View> child) = 0;
  virtual void sendSubviewToBack(View& child) = 0;
  virtual void removeFromSuperview() = 0;
  virtual void becomeFirstResponder() = 0;

  // Layout around the status bar.
  virtual View* superview() const = 0;
  // The part of the view that the status bar and the window's edges cover.
  virtual EdgeInsets safeAreaInsets() const = 0;
  virtual void setAutoresizingMask(unsigned mask) = 0;
  virtual void setAutoresizesSubviews(bool autoresizes) = 0;
  // For views that scroll: whether a tap on the status bar scrolls them to the top.
  virtual void setScrollsToTop(bool scrollsToTop) = 0;
  // Transient bubbles (toasts, activity): look, touch handling and timed fades.
  struct Shadow {
    Color color;
    double opacity = 0;
    double radius = 3;
    Size offset;
    bool operator==(const Shadow&) const = default;
  };
  enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };
  struct Animation {
    double seconds = 0;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool allowUserInteraction = false;
    bool beginFromCurrentState = false;
  };
  // Flexible margins: the view keeps its place in the middle of a resized superview.
  static constexpr unsigned FlexibleLeftMargin = 1, FlexibleRightMargin = 4, FlexibleTopMargin = 8,
                            FlexibleBottomMargin = 32;
  virtual void setCornerRadius(double radius) { (void)radius; }
  virtual void setShadow(const Shadow& shadow) { (void)shadow; }
  virtual void setUserInteractionEnabled(bool enabled) { (void)enabled; }
  virtual void setExclusiveTouch(bool exclusive) { (void)exclusive; }
  // `handler` runs on the main thread when the user taps the view; an empty one removes it.
  virtual void setTapHandler(std::function<void()> handler) { (void)handler; }
  // `done` runs on the main thread when the fade ends, also when a later animation of the view
  // interrupted it.
  virtual void animateAlpha(double alpha, const Animation& animation, std::function<void()> done) {
    setAlpha(alpha, animation.delay + animation.seconds, std::move(done));
  }
};

}  // namespace tvl
