/*
 * Keeps the view hierarchy and fade state in memory. A parent owns its children through shared
 * pointers while a child points back with a raw pointer, so adding, detaching and destroying must
 * keep both sides in step.
 */
#include "SimView.h"

#include <algorithm>

namespace tvl {

SimView::~SimView() {
  auto clock = clock_.lock();
  // The timer's callback holds a bare `this`, so it must not outlive the view.
  if (pendingAnimation_ && clock) clock->cancel(pendingAnimation_->timer);
  // Children that live on (held elsewhere) no longer have this view above them.
  for (const auto& child : subviews_)
    if (auto* sim = dynamic_cast<SimView*>(child.get())) sim->superview_ = nullptr;
}

void SimView::setAlpha(double alpha, double seconds, std::function<void()> done) {
  alpha_ = alpha;
  lastAnimationSeconds_ = seconds;
  if (done) done();
}

void SimView::animateAlpha(double alpha, const Animation& animation, std::function<void()> done) {
  finishPendingAnimation();
  alpha_ = alpha;
  lastAnimation = animation;
  lastAnimationSeconds_ = animation.seconds;
  auto clock = clock_.lock();
  if (!clock) {
    if (done) done();
    return;
  }
  // The alpha already has its end value; only the completion waits. A delay of 0.5 and a length of
  // 0.3 end the fade after 0.8 virtual seconds.
  auto timer =
      clock->postAfter(animation.delay + animation.seconds, [this] { finishPendingAnimation(); });
  pendingAnimation_ = PendingAnimation{timer, std::move(done)};
}

void SimView::finishPendingAnimation() {
  if (!pendingAnimation_) return;
  // Emptied before the completion runs, since that may start another fade, which must not be wiped
  // out.
  auto pending = std::move(*pendingAnimation_);
  pendingAnimation_.reset();
  if (auto clock = clock_.lock()) clock->cancel(pending.timer);
  if (pending.done) pending.done();
}

bool SimView::tap() {
  if (!tapHandler_) return false;
  // A copy, so the handler may replace or clear itself while running.
  auto handler = tapHandler_;
  handler();
  return true;
}

void SimView::addSubview(std::shared_ptr<View> child) {
  if (auto* sim = dynamic_cast<SimView*>(child.get())) {
    if (sim->superview_) sim->superview_->detach(*sim);
    sim->superview_ = this;
  }
  subviews_.push_back(std::move(child));
}

void SimView::sendSubviewToBack(View& child) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& view) { return view.get() == &child; });
  if (it == subviews_.end()) return;
  auto view = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), view);
}

void SimView::removeFromSuperview() {
  if (superview_) superview_->detach(*this);
}

void SimView::detach(View& child) {
  // Comes before the erase, which may drop the last reference to the child.
  if (auto* sim = dynamic_cast<SimView*>(&child)) sim->superview_ = nullptr;
  std::erase_if(subviews_, [&](const auto& view) { return view.get() == &child; });
}

}  // namespace tvl
