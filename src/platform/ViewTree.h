#pragma once

#include <functional>
#include <memory>

#include "platform/View.h"

namespace tvl {

// The window's views: the root view that the host view controller fills, and new plain views.
class ViewTree {
 public:
  virtual ~ViewTree() = default;

  virtual std::shared_ptr<View> rootView() = 0;
  virtual std::shared_ptr<View> makeView(Rect frame) = 0;
  // The colour the system uses behind content.
  virtual Color systemBackgroundColor() const = 0;
  // Shows `view` over everything in the window (a page's new window), animated where the
  // platform animates; `dismiss` takes such a view away again.
  virtual void present(std::shared_ptr<View> view) { rootView()->addSubview(std::move(view)); }
  virtual void dismiss(View& view) { view.removeFromSuperview(); }

  // Layout around the status bar.
  virtual Rect screenBounds() const = 0;
  // The bounds of the window that shows the root view; the zero rectangle without a window.
  virtual Rect windowBounds() const = 0;
  // An invisible view that calls `tapped` each time the user taps the status bar while the view
  // is in the window.
  virtual std::shared_ptr<View> makeStatusBarTapDetector(Rect frame,
                                                          std::function<void()> tapped) = 0;
};

}  // namespace tvl
