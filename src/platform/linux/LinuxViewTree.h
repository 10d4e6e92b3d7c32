#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "LinuxView.h"
#include "platform/ViewTree.h"

namespace tvl {

// The views of the application's one window. The window's child is a frame that holds the root
// view and, over its top edge, the status strip.
class LinuxViewTree : public ViewTree {
 public:
  explicit LinuxViewTree(Size windowSize);

  std::shared_ptr<View> rootView() override { return root_; }
  std::shared_ptr<View> makeView(Rect frame) override;
  Color systemBackgroundColor() const override;
  void present(std::shared_ptr<View> view) override;
  void dismiss(View& view) override;

  // A desktop application's screen is its window.
  Rect screenBounds() const override;
  Rect windowBounds() const override;
  std::shared_ptr<View> makeStatusBarTapDetector(Rect frame,
                                                  std::function<void()> tapped) override;

  std::shared_ptr<View> makeLabel(Rect frame, const Label& label) override;
  std::shared_ptr<View> makeImageView(Rect frame, std::shared_ptr<const Image> image) override;
  std::shared_ptr<View> makeActivityIndicator(Point center) override;

  GtkWidget* rootWidget() const { return frame_.get(); }
  // Shows `strip` over the top edge of the window, above every view.
  void setStatusStrip(GtkWidget* strip);
  // The user clicked the status strip: every detector in the window hears it.
  void statusBarTapped();

 private:
  struct TapDetector {
    std::weak_ptr<LinuxView> view;
    std::function<void()> tapped;
  };

  GRef<GtkWidget> frame_;
  std::shared_ptr<LinuxView> root_;
  std::vector<TapDetector> tapDetectors_;
};

}  // namespace tvl
