#include "platform/linux/LinuxViewTree.h"

namespace tvl {

LinuxViewTree::LinuxViewTree(Size windowSize)
    : root_(std::make_shared<LinuxView>(Rect{0, 0, windowSize.width, windowSize.height})) {}

std::shared_ptr<View> LinuxViewTree::makeView(Rect frame) {
  return std::make_shared<LinuxView>(frame);
}

Color LinuxViewTree::systemBackgroundColor() const {
  GdkRGBA rgba;
  auto* context = gtk_widget_get_style_context(root_->widget());
  for (const char* name : {"window_bg_color", "theme_bg_color"}) {
    if (gtk_style_context_lookup_color(context, name, &rgba))
      return Color{rgba.red, rgba.green, rgba.blue, rgba.alpha};
  }
  return Color{1, 1, 1, 1};
}

}  // namespace tvl
