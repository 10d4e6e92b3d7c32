#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ImageCodec.h"
#include "platform/TextMetrics.h"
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

  // Parts of transient bubbles (toasts, activity).
  enum class TextAlignment { Left, Center, Right };
  struct Label {
    std::string text;
    Font font;
    Color textColor{1, 1, 1, 1};
    Color backgroundColor{0, 0, 0, 0};
    TextAlignment alignment = TextAlignment::Left;
    int numberOfLines = 1;  // 0: as many as the text needs
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    bool operator==(const Label&) const = default;
  };
  virtual std::shared_ptr<View> makeLabel(Rect frame, const Label& label) {
    (void)label;
    return makeView(frame);
  }
  // Shows the whole image inside the frame, keeping its proportions.
  virtual std::shared_ptr<View> makeImageView(Rect frame, std::shared_ptr<const Image> image) {
    (void)image;
    return makeView(frame);
  }
  // A large white spinner, already spinning, centred on `center`.
  virtual std::shared_ptr<View> makeActivityIndicator(Point center) {
    return makeView(Rect{center.x - 18.5, center.y - 18.5, 37, 37});
  }
  // The view of the screen presented on top of all others (the root view when none is).
  virtual std::shared_ptr<View> topPresentedView() { return rootView(); }
};

}  // namespace tvl
