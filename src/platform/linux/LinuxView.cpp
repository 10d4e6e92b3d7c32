#include "platform/linux/LinuxView.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fmt/format.h>

namespace tvl {

namespace {

constexpr const char* kViewKey = "tvl-view";
constexpr guint kFrameMilliseconds = 16;

double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

}  // namespace

// One alpha animation, stepped by a GLib timer so that it also runs while the window is not
// drawn (a headless run, a minimised window).
class LinuxView::Fade {
 public:
  Fade(LinuxView& view, double to, double seconds, std::function<void()> done)
      : view_(view), from_(view.alpha()), to_(to), seconds_(seconds), done_(std::move(done)),
        start_(g_get_monotonic_time()) {
    source_ = g_timeout_add(kFrameMilliseconds, &Fade::step, this);
  }
  ~Fade() {
    if (source_) g_source_remove(source_);
  }
  double target() const { return to_; }

 private:
  static gboolean step(gpointer data) {
    auto* fade = static_cast<Fade*>(data);
    double t = std::min(1.0, (g_get_monotonic_time() - fade->start_) / (fade->seconds_ * 1e6));
    fade->view_.applyAlpha(fade->from_ + (fade->to_ - fade->from_) * easeInOut(t));
    if (t < 1) return G_SOURCE_CONTINUE;
    fade->source_ = 0;
    // The view drops this animation before `done` runs, since `done` may start another one.
    auto done = std::move(fade->done_);
    fade->view_.fade_.reset();
    if (done) done();
    return G_SOURCE_REMOVE;
  }

  LinuxView& view_;
  double from_;
  double to_;
  double seconds_;
  std::function<void()> done_;
  gint64 start_;
  guint source_ = 0;
};

LinuxView::LinuxView(Rect frame)
    : overlay_(GObjectPtr<GtkWidget>::adopt(gtk_overlay_new())), frame_(frame) {
  g_object_set_data(G_OBJECT(widget()), kViewKey, this);
  childPosition_ = connectSignal<gboolean, GtkWidget*, GdkRectangle*>(
      widget(), "get-child-position",
      [this](GtkWidget* child, GdkRectangle* allocation) { return placeChild(child, allocation); });
}

LinuxView::~LinuxView() {
  fade_.reset();
  for (auto& child : subviews_) {
    auto* linux = dynamic_cast<LinuxView*>(child.get());
    if (linux) linux->superview_ = nullptr;
    if (linux) gtk_overlay_remove_overlay(GTK_OVERLAY(widget()), linux->widget());
  }
  g_object_set_data(G_OBJECT(widget()), kViewKey, nullptr);
}

LinuxView* LinuxView::from(GtkWidget* widget) {
  return static_cast<LinuxView*>(g_object_get_data(G_OBJECT(widget), kViewKey));
}

Rect LinuxView::frame() const {
  if (fillsSuperview_ && superview_) {
    Rect bounds = superview_->frame();
    return Rect{0, 0, bounds.width, bounds.height};
  }
  int width = gtk_widget_get_width(widget());
  int height = gtk_widget_get_height(widget());
  // A root view shown in a window has the window's size.
  if (!superview_ && width > 0 && height > 0) return Rect{0, 0, double(width), double(height)};
  return frame_;
}

void LinuxView::setFrame(Rect frame) {
  frame_ = frame;
  fillsSuperview_ = false;
  if (superview_) gtk_widget_queue_allocate(superview_->widget());
}

bool LinuxView::placeChild(GtkWidget* child, GdkRectangle* allocation) const {
  auto* view = from(child);
  if (!view) return FALSE;
  Rect frame = view->fillsSuperview_
                   ? Rect{0, 0, double(gtk_widget_get_width(widget())),
                          double(gtk_widget_get_height(widget()))}
                   : view->frame_;
  *allocation = GdkRectangle{int(std::lround(frame.x)), int(std::lround(frame.y)),
                             int(std::lround(frame.width)), int(std::lround(frame.height))};
  return TRUE;
}

bool LinuxView::isHidden() const { return !gtk_widget_get_visible(widget()); }

void LinuxView::setHidden(bool hidden) { gtk_widget_set_visible(widget(), !hidden); }

double LinuxView::alpha() const { return gtk_widget_get_opacity(widget()); }

void LinuxView::applyAlpha(double alpha) {
  gtk_widget_set_opacity(widget(), alpha);
  // A view that cannot be seen takes no pointer events, as on the phone.
  gtk_widget_set_can_target(widget(), alpha >= 0.01);
}

void LinuxView::setAlpha(double alpha, double seconds, std::function<void()> done) {
  fade_.reset();
  if (seconds <= 0) {
    applyAlpha(alpha);
    if (done) done();
    return;
  }
  fade_ = std::make_unique<Fade>(*this, alpha, seconds, std::move(done));
}

void LinuxView::setBackgroundColor(Color color) {
  auto* context = gtk_widget_get_style_context(widget());
  if (background_) gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(background_.get()));
  background_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  auto css = fmt::format("* {{ background-color: rgba({},{},{},{}); }}", int(color.red * 255),
                         int(color.green * 255), int(color.blue * 255), color.alpha);
  gtk_css_provider_load_from_data(background_.get(), css.c_str(), gssize(css.size()));
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(background_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void LinuxView::addSubview(std::shared_ptr<View> child) {
  auto* linux = dynamic_cast<LinuxView*>(child.get());
  assert(linux && "only GTK views go into GTK views");
  if (!linux) return;
  if (linux->superview_) linux->removeFromSuperview();
  Rect bounds = frame();
  Rect childFrame = linux->frame_;
  linux->fillsSuperview_ = childFrame.x == 0 && childFrame.y == 0 &&
                           childFrame.width == bounds.width && childFrame.height == bounds.height;
  linux->superview_ = this;
  gtk_overlay_add_overlay(GTK_OVERLAY(widget()), linux->widget());
  subviews_.push_back(std::move(child));
}

void LinuxView::sendSubviewToBack(View& child) {
  auto* linux = dynamic_cast<LinuxView*>(&child);
  if (!linux || linux->superview_ != this) return;
  // Overlay children are drawn in child order, after the overlay's main child.
  gtk_widget_insert_after(linux->widget(), widget(), gtk_overlay_get_child(GTK_OVERLAY(widget())));
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& view) { return view.get() == &child; });
  std::rotate(subviews_.begin(), it, it + 1);
}

void LinuxView::detach(LinuxView& child) {
  gtk_overlay_remove_overlay(GTK_OVERLAY(widget()), child.widget());
  child.superview_ = nullptr;
  std::erase_if(subviews_, [&](const auto& view) { return view.get() == &child; });
}

void LinuxView::removeFromSuperview() {
  if (superview_) superview_->detach(*this);
}

void LinuxView::becomeFirstResponder() { gtk_widget_grab_focus(focusWidget()); }

}  // namespace tvl
