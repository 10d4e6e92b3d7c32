#pragma once

#include <functional>
#include <vector>

#include "platform/ViewTree.h"
#include "SimView.h"

namespace tvl {

// A window of a fixed size, 390 by 844 unless a test says otherwise.
class SimViewTree : public ViewTree {
 public:
  explicit SimViewTree(Rect bounds = {0, 0, 390, 844})
      : screen(bounds), window(bounds), root_(std::make_shared<SimView>(bounds)) {}

  std::shared_ptr<View> rootView() override { return root_; }
  std::shared_ptr<View> makeView(Rect frame) override { return make(frame); }
  Color systemBackgroundColor() const override { return Color{1, 1, 1, 1}; }
  void present(std::shared_ptr<View> view) override {
    presented.push_back(view);
    ViewTree::present(std::move(view));
  }
  void dismiss(View& view) override {
    std::erase_if(presented,
                  [&](const std::shared_ptr<View>& shown) { return shown.get() == &view; });
    ViewTree::dismiss(view);
  }

  // The views presented and not dismissed, oldest first.
  std::vector<std::shared_ptr<View>> presented;

  SimView& root() { return *root_; }

  // Bubble parts: plain sim views that carry what they show.
  std::shared_ptr<View> makeLabel(Rect frame, const Label& label) override {
    auto view = make(frame);
    view->label = label;
    return view;
  }
  std::shared_ptr<View> makeImageView(Rect frame, std::shared_ptr<const Image> image) override {
    auto view = make(frame);
    view->image = std::move(image);
    return view;
  }
  std::shared_ptr<View> makeActivityIndicator(Point center) override {
    auto view = make(Rect{center.x - 18.5, center.y - 18.5, 37, 37});
    view->isActivityIndicator = true;
    return view;
  }
  // Views made from now on, and the root, take their fades' time on this clock.
  void setAnimationClock(std::shared_ptr<RunLoop> clock) {
    clock_ = std::move(clock);
    root_->setAnimationClock(clock_);
  }

  // Layout around the status bar: a test sets the sizes and taps the bar.
  Rect screenBounds() const override { return screen; }
  Rect windowBounds() const override { return window; }
  std::shared_ptr<View> makeStatusBarTapDetector(Rect frame,
                                                  std::function<void()> tapped) override;
  // Calls every detector that is still in a view tree; answers how many there were.
  int tapStatusBar();

  Rect screen;
  Rect window;

 private:
  std::shared_ptr<SimView> make(Rect frame) {
    auto view = std::make_shared<SimView>(frame);
    view->setAnimationClock(clock_);
    return view;
  }

  std::shared_ptr<SimView> root_;
  std::shared_ptr<RunLoop> clock_;
  struct TapDetector {
    std::weak_ptr<SimView> view;
    std::function<void()> tapped;
  };

  std::vector<TapDetector> tapDetectors_;
};

}  // namespace tvl
