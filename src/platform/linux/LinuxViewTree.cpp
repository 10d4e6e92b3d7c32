/*
 * Sets up the widget tree of the one window and makes the views that go into it. A frame overlay
 * holds the root view as its main child, so that the status strip added to the frame lies above
 * whatever the root view contains. Labels, pictures and spinners are plain GTK widgets wrapped in
 * a LinuxContentView. Views come in through present(), which adds them to the root and fades them
 * in, and leave through dismiss(), which fades them out and then removes them.
 */
#include "LinuxViewTree.h"

#include <fmt/format.h>

#include <algorithm>

#include "LinuxContentView.h"
#include "LinuxTextMetrics.h"

namespace tvl {

namespace {

constexpr double kPresentationSeconds = 0.25;

PangoAlignment pangoAlignment(ViewTree::TextAlignment alignment) {
  switch (alignment) {
    case ViewTree::TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case ViewTree::TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    case ViewTree::TextAlignment::Left: break;
  }
  return PANGO_ALIGN_LEFT;
}

// Colours a widget's text and background through its own style provider.
void styleText(GtkWidget* widget, Color text, Color background) {
  auto rgba = [](Color c) {
    return fmt::format("rgba({},{},{},{})", int(c.red * 255 + 0.5), int(c.green * 255 + 0.5),
                       int(c.blue * 255 + 0.5), c.alpha);
  };
  // Doubled braces are literal ones to fmt. Zero padding and margin leave the whole frame to the
  // text, so that it wraps as LinuxTextMetrics measured it.
  auto css = fmt::format("* {{ color: {}; background-color: {}; padding: 0; margin: 0; }}",
                         rgba(text), rgba(background));
  auto provider = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css.c_str(), gssize(css.size()));
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Font and wrapping must match LinuxTextMetrics::measure(), or a label framed by its sizes would
// break lines elsewhere: both use fontDescription() and the same choice of wrap mode.
GtkWidget* labelWidget(const ViewTree::Label& label) {
  auto* widget = gtk_label_new(label.text.c_str());
  auto attributes = GRef<PangoAttrList>::adopt(pango_attr_list_new());
  pango_attr_list_insert(attributes.get(),
                         pango_attr_font_desc_new(LinuxTextMetrics::fontDescription(label.font).get()));
  gtk_label_set_attributes(GTK_LABEL(widget), attributes.get());
  auto alignment = pangoAlignment(label.alignment);
  // Justification lines up the lines of a text with each other; xalign then places the whole block
  // in the frame, so both follow the alignment.
  gtk_label_set_justify(GTK_LABEL(widget), alignment == PANGO_ALIGN_CENTER ? GTK_JUSTIFY_CENTER
                                           : alignment == PANGO_ALIGN_RIGHT ? GTK_JUSTIFY_RIGHT
                                                                            : GTK_JUSTIFY_LEFT);
  gtk_label_set_xalign(GTK_LABEL(widget), alignment == PANGO_ALIGN_CENTER  ? 0.5f
                                          : alignment == PANGO_ALIGN_RIGHT ? 1.0f
                                                                           : 0.0f);
  gtk_label_set_yalign(GTK_LABEL(widget), 0);
  // 0 wraps without a limit; 1 keeps a single line and 3 wraps to at most three, both with an
  // ellipsis where the text is cut.
  gtk_label_set_wrap(GTK_LABEL(widget), label.numberOfLines != 1);
  gtk_label_set_wrap_mode(GTK_LABEL(widget), label.lineBreakMode == LineBreakMode::CharWrap
                                                 ? PANGO_WRAP_CHAR
                                                 : PANGO_WRAP_WORD_CHAR);
  if (label.numberOfLines > 0) {
    gtk_label_set_lines(GTK_LABEL(widget), label.numberOfLines);
    gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
  }
  styleText(widget, label.textColor, label.backgroundColor);
  return widget;
}

}  // namespace

LinuxViewTree::LinuxViewTree(Size windowSize)
    : frame_(GRef<GtkWidget>::adopt(gtk_overlay_new())),
      root_(std::make_shared<LinuxView>(Rect{0, 0, windowSize.width, windowSize.height})) {
  gtk_overlay_set_child(GTK_OVERLAY(frame_.get()), root_->widget());
}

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

Rect LinuxViewTree::screenBounds() const {
  Rect frame = root_->frame();
  return Rect{0, 0, frame.width, frame.height};
}

Rect LinuxViewTree::windowBounds() const {
  if (!gtk_widget_get_root(frame_.get())) return Rect{};
  return screenBounds();
}

std::shared_ptr<View> LinuxViewTree::makeStatusBarTapDetector(Rect frame,
                                                               std::function<void()> tapped) {
  auto view = std::make_shared<LinuxView>(frame);
  // The strip hears the clicks; the detector only says whether its owner is in the window.
  view->setUserInteractionEnabled(false);
  tapDetectors_.push_back({view, std::move(tapped)});
  return view;
}

void LinuxViewTree::setStatusStrip(GtkWidget* strip) {
  gtk_overlay_add_overlay(GTK_OVERLAY(frame_.get()), strip);
}

void LinuxViewTree::statusBarTapped() {
  // Detectors hold their views weakly, so those whose view is gone are dropped here.
  std::erase_if(tapDetectors_, [](const TapDetector& d) { return d.view.expired(); });
  // A handler may make a new detector, which would change the vector under the loop; hence the
  // copy. A view that an earlier handler released fails to lock and is skipped.
  auto detectors = tapDetectors_;
  for (auto& detector : detectors) {
    auto view = detector.view.lock();
    if (view && gtk_widget_get_root(view->widget())) detector.tapped();
  }
}

std::shared_ptr<View> LinuxViewTree::makeLabel(Rect frame, const Label& label) {
  return std::make_shared<LinuxContentView>(frame, labelWidget(label));
}

std::shared_ptr<View> LinuxViewTree::makeImageView(Rect frame,
                                                   std::shared_ptr<const Image> image) {
  auto* picture = gtk_picture_new();
  gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_CONTAIN);
  // The buffer must hold four bytes per pixel, 400 for a 10 by 10 image; the cast makes the
  // product a std::size_t, so that it is not computed in int. An image that does not qualify
  // leaves the picture blank.
  if (image && image->width > 0 && image->height > 0 &&
      image->rgba.size() >= std::size_t(image->width) * image->height * 4) {
    // The bytes are copied, so the texture does not depend on the image afterwards.
    auto bytes = GRef<GBytes>::adopt(g_bytes_new(image->rgba.data(), image->rgba.size()));
    auto texture = GRef<GdkTexture>::adopt(gdk_memory_texture_new(
        image->width, image->height, GDK_MEMORY_R8G8B8A8, bytes.get(), gsize(image->width) * 4));
    gtk_picture_set_paintable(GTK_PICTURE(picture), GDK_PAINTABLE(texture.get()));
  }
  return std::make_shared<LinuxContentView>(frame, picture);
}

std::shared_ptr<View> LinuxViewTree::makeActivityIndicator(Point center) {
  auto* spinner = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(spinner));
  styleText(spinner, Color{1, 1, 1, 1}, Color{0, 0, 0, 0});
  // Half of 37 is 18.5, so the square is centred on the point: a centre at 100 puts its near edge
  // at 81.5.
  return std::make_shared<LinuxContentView>(Rect{center.x - 18.5, center.y - 18.5, 37, 37},
                                            spinner);
}

void LinuxViewTree::present(std::shared_ptr<View> view) {
  // Made transparent before it is added, so that it does not flash up at full opacity before the
  // fade starts.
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
  // The closure is held by the view's own fade, a cycle that ends when the fade hands over its
  // completion and lets it go.
  kept->setAlpha(0, kPresentationSeconds, [kept] { kept->removeFromSuperview(); });
}

}  // namespace tvl
