#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ImageCodec.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/ViewTree.h"

namespace tvl {

// A view that only records its state. Animations end at once (their end state is what tests
// look at); `lastAnimationSeconds` tells how long they were asked to take.
class SimView : public virtual View {
 public:
  explicit SimView(Rect frame = {}) : frame_(frame) {}
  // A fade still running when the view goes ends without its completion; its subviews are
  // left without a superview.
  ~SimView() override;

  Rect frame() const override { return frame_; }
  void setFrame(Rect frame) override { frame_ = frame; }
  bool isHidden() const override { return hidden_; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  double alpha() const override { return alpha_; }
  void setAlpha(double alpha, double seconds, std::function<void()> done) override;
  void setBackgroundColor(Color color) override { backgroundColor_ = color; }
  void addSubview(std::shared_ptr<View> child) override;
  void sendSubviewToBack(View& child) override;
  void removeFromSuperview() override;
  void becomeFirstResponder() override { firstResponder_ = true; }

  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const override { return superview_; }
  Color backgroundColor() const { return backgroundColor_; }
  double lastAnimationSeconds() const { return lastAnimationSeconds_; }
  bool isFirstResponder() const { return firstResponder_; }

  // Transient bubbles. Fades take their virtual time when the view has a clock (ending at once
  // otherwise); a later fade ends an unfinished one first.
  void setCornerRadius(double radius) override { cornerRadius = radius; }
  void setShadow(const Shadow& value) override { shadow = value; }
  void setUserInteractionEnabled(bool enabled) override { userInteractionEnabled = enabled; }
  void setExclusiveTouch(bool exclusive) override { exclusiveTouch = exclusive; }
  void setTapHandler(std::function<void()> handler) override { tapHandler_ = std::move(handler); }
  void animateAlpha(double alpha, const Animation& animation, std::function<void()> done) override;
  void setAnimationClock(std::weak_ptr<RunLoop> clock) { clock_ = std::move(clock); }
  // The user taps the view; false when it has no tap handler.
  bool tap();
  bool isAnimating() const { return pendingAnimation_.has_value(); }

  double cornerRadius = 0;
  Shadow shadow;
  bool userInteractionEnabled = true;
  bool exclusiveTouch = false;
  std::optional<Animation> lastAnimation;
  std::optional<ViewTree::Label> label;
  std::shared_ptr<const Image> image;
  bool isActivityIndicator = false;

  // Layout around the status bar.
  EdgeInsets safeAreaInsets() const override { return safeAreaInsets_; }
  void setSafeAreaInsets(EdgeInsets insets) { safeAreaInsets_ = insets; }
  void setAutoresizingMask(unsigned mask) override { autoresizingMask_ = mask; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizesSubviews(bool autoresizes) override { autoresizesSubviews_ = autoresizes; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setScrollsToTop(bool scrollsToTop) override { scrollsToTop_ = scrollsToTop; }
  bool scrollsToTop() const { return scrollsToTop_; }

 private:
  struct PendingAnimation {
    RunLoop::TimerId timer;
    std::function<void()> done;
  };
  void finishPendingAnimation();

  // Weakly: the loop's timers may hold views.
  std::weak_ptr<RunLoop> clock_;
  std::function<void()> tapHandler_;
  std::optional<PendingAnimation> pendingAnimation_;

  void detach(View& child);

  Rect frame_;
  bool hidden_ = false;
  double alpha_ = 1;
  double lastAnimationSeconds_ = 0;
  Color backgroundColor_{0, 0, 0, 0};
  bool firstResponder_ = false;
  SimView* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  EdgeInsets safeAreaInsets_;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool scrollsToTop_ = true;
};

}  // namespace tvl
