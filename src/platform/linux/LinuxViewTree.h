#pragma once

#include <memory>

#include "platform/ViewTree.h"
#include "platform/linux/LinuxView.h"

namespace tvl {

// The views of the application's one window: the window's child is the root view's widget.
class LinuxViewTree : public ViewTree {
 public:
  explicit LinuxViewTree(Size windowSize);

  std::shared_ptr<View> rootView() override { return root_; }
  std::shared_ptr<View> makeView(Rect frame) override;
  Color systemBackgroundColor() const override;

  GtkWidget* rootWidget() const { return root_->widget(); }

 private:
  std::shared_ptr<LinuxView> root_;
};

}  // namespace tvl
