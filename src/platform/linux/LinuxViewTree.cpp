#include "platform/linux/LinuxViewTree.h"

#include <algorithm>

namespace tvl {

namespace {
constexpr double kPresentationSeconds = 0.25;
}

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

void LinuxViewTree::present(std::shared_ptr<View> view) {
  view->setAlpha(0);
  auto* shown = view.get();
  root_->addSubview(std::move(view));
  shown->setAlpha(1, kPresentationSeconds);
}

void LinuxViewTree::dismiss(View& view) {
  // The view is kept until it has faded: the caller may drop its last reference now.
  auto it = std::find_if(root_->subviews().begin(), root_->subviews().end(),
                         [&](const auto& shown) { return shown.get() == &view; });
  if (it == root_->subviews().end()) return;
  std::shared_ptr<View> kept = *it;
  kept->setAlpha(0, kPresentationSeconds, [kept] { kept->removeFromSuperview(); });
}

}  // namespace tvl
