/*
 * Builds a view hierarchy on GTK overlays, where a superview positions its subviews by the frames
 * they keep. Setting a frame only stores it and queues an allocation; GTK then asks placeChild()
 * about the overlay's children, and the first answer after a size change runs the autoresizing.
 * Opacity goes through applyAlpha(), directly or from the timer of a running fade, so that pointer
 * targeting is updated along with it. Background, corner radius and shadow are stored and turned
 * into one style sheet by applyStyle(). A superview shares ownership of its subviews; the way back
 * is a plain pointer that must be cleared when they part.
 */
#include "LinuxView.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <fmt/format.h>

#include "GLibSource.h"
#include "platform/MainThread.h"

namespace tvl {

namespace {

constexpr const char* kViewKey = "tvl-view";
constexpr std::chrono::milliseconds kFrame{16};

// Maps the elapsed share t, from 0 to 1, to the share of the change made by then. At t = 0.25,
// Linear gives 0.25, EaseIn 0.0625, EaseOut 0.4375 and EaseInOut 0.125.
double eased(View::AnimationCurve curve, double t) {
  switch (curve) {
    case View::AnimationCurve::Linear: return t;
    case View::AnimationCurve::EaseIn: return t * t;
    case View::AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case View::AnimationCurve::EaseInOut: break;
  }
  return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

// Shares `delta` among the flexible parts of one axis in proportion to their sizes, as the
// phone does; equally when they are all empty.
void share(double delta, std::initializer_list<std::pair<bool, double*>> parts) {
  // The total is taken before anything changes, so that each share rests on the old sizes: a delta
  // of 100 over parts of 100 and 300 adds 25 and 75. Negative sizes count as 0.
  double total = 0;
  int flexible = 0;
  for (auto [isFlexible, value] : parts) {
    if (!isFlexible) continue;
    total += std::max(0.0, *value);
    ++flexible;
  }
  if (flexible == 0) return;
  for (auto [isFlexible, value] : parts) {
    if (!isFlexible) continue;
    *value += total > 0 ? delta * std::max(0.0, *value) / total : delta / flexible;
  }
}

}  // namespace

// One alpha animation, stepped by a GLib timer so that it also runs while the window is not
// drawn (a headless run, a minimised window). It starts from the alpha the view has when the
// delay ends.
class LinuxView::Fade {
 public:
  Fade(LinuxView& view, double to, const Animation& animation, std::function<void()> done)
      : view_(view), to_(to), animation_(animation), done_(std::move(done)),
        start_(g_get_monotonic_time() + gint64(animation.delay * 1e6)),
        frames_(GLibSource::timeout(kFrame, [this] { return step(); })) {}
  // A later animation took over: the caller still learns that this one ended.
  std::function<void()> interrupt() { return std::move(done_); }

 private:
  bool step() {
    gint64 now = g_get_monotonic_time();
    if (now < start_) return true;
    if (!from_) from_ = view_.alpha();
    // Keeps the division below valid for a fade that has a delay but no duration.
    double seconds = std::max(animation_.seconds, 1e-6);
    double t = std::min(1.0, (now - start_) / (seconds * 1e6));
    view_.applyAlpha(*from_ + (to_ - *from_) * eased(animation_.curve, t));
    if (t < 1) return true;
    // The view drops this animation before `done` runs, since `done` may start another one.
    auto done = std::move(done_);
    auto& view = view_;
    // This destroys the Fade itself, so from here on only locals are used, and the view is not
    // touched after done(), which may release it.
    view.fade_.reset();
    if (done) done();
    return false;
  }

  LinuxView& view_;
  std::optional<double> from_;
  double to_;
  Animation animation_;
  std::function<void()> done_;
  gint64 start_;
  // Last of the members, so that the timer starts when everything step() reads is set, and is the
  // first to be destroyed.
  GLibSource frames_;
};

LinuxView::LinuxView(Rect frame)
    : overlay_(GRef<GtkWidget>::adopt(gtk_overlay_new())),
      frame_(frame),
      laidOutSize_{frame.width, frame.height} {
  g_object_set_data(G_OBJECT(widget()), kViewKey, this);
  childPosition_ = connectSignal<gboolean, GtkWidget*, GdkRectangle*>(
      widget(), "get-child-position",
      [this](GtkWidget* child, GdkRectangle* allocation) { return placeChild(child, allocation); });
}

LinuxView::~LinuxView() {
  // Stops the timer before the rest is torn down; the completion of a running fade is dropped, not
  // called.
  fade_.reset();
  // Subviews can outlive this view through other owners; a superview_ left in place would dangle.
  for (auto& child : subviews_) {
    auto* gtkChild = dynamic_cast<LinuxView*>(child.get());
    if (gtkChild) gtkChild->superview_ = nullptr;
    if (gtkChild) gtk_overlay_remove_overlay(GTK_OVERLAY(widget()), gtkChild->widget());
  }
  g_object_set_data(G_OBJECT(widget()), kViewKey, nullptr);
}

LinuxView* LinuxView::from(GtkWidget* widget) {
  return static_cast<LinuxView*>(g_object_get_data(G_OBJECT(widget), kViewKey));
}

Rect LinuxView::frame() const {
  TVL_ASSERT_MAIN_THREAD();
  int width = gtk_widget_get_width(widget());
  int height = gtk_widget_get_height(widget());
  // A root view shown in a window has the window's size.
  if (!superview_ && width > 0 && height > 0) return Rect{0, 0, double(width), double(height)};
  return frame_;
}

void LinuxView::setFrame(Rect frame) {
  TVL_ASSERT_MAIN_THREAD();
  frame_ = frame;
  if (superview_) gtk_widget_queue_allocate(superview_->widget());
}

// Answers GTK's question where an overlay child goes; FALSE, for a widget that is no LinuxView,
// leaves it to the overlay's default placement.
bool LinuxView::placeChild(GtkWidget* child, GdkRectangle* allocation) {
  auto* view = from(child);
  if (!view) return FALSE;
  Size size{double(gtk_widget_get_width(widget())), double(gtk_widget_get_height(widget()))};
  // The first child asked about after a size change resizes all subviews; for the others the size
  // already matches. A size of zero is passed over, since shrinking to it would lose the
  // proportions.
  if (size.width > 0 && size.height > 0 && size != laidOutSize_) {
    // With autoresizing off the size is recorded all the same, so turning it on later applies only
    // the changes from then on.
    if (autoresizesSubviews_) autoresize(laidOutSize_, size);
    laidOutSize_ = size;
  }
  // Rounded for GTK only; frame_ keeps its fractions, so repeated resizes do not pile up rounding
  // errors.
  Rect frame = view->frame_;
  *allocation = GdkRectangle{int(std::lround(frame.x)), int(std::lround(frame.y)),
                             int(std::lround(frame.width)), int(std::lround(frame.height))};
  return TRUE;
}

// On each axis, near margin, size and far margin add up to the superview's extent, and the
// flexible ones share the change. Growing from 400 to 500 with x = 0, width 200 and right margin
// 200, both width and right margin flexible, makes the width 250.
void LinuxView::autoresize(Size from, Size to) {
  for (auto& child : subviews_) {
    auto* view = dynamic_cast<LinuxView*>(child.get());
    if (!view || view->autoresizingMask_ == AutoresizingNone) continue;
    unsigned mask = view->autoresizingMask_;
    Rect& f = view->frame_;
    // The far margins are not stored; as locals they just take up their part of the change.
    double right = from.width - f.x - f.width;
    double bottom = from.height - f.y - f.height;
    share(to.width - from.width, {{(mask & AutoresizingFlexibleLeftMargin) != 0, &f.x},
                                  {(mask & AutoresizingFlexibleWidth) != 0, &f.width},
                                  {(mask & AutoresizingFlexibleRightMargin) != 0, &right}});
    share(to.height - from.height, {{(mask & AutoresizingFlexibleTopMargin) != 0, &f.y},
                                    {(mask & AutoresizingFlexibleHeight) != 0, &f.height},
                                    {(mask & AutoresizingFlexibleBottomMargin) != 0, &bottom}});
  }
}

bool LinuxView::isHidden() const { return !gtk_widget_get_visible(widget()); }

void LinuxView::setHidden(bool hidden) { gtk_widget_set_visible(widget(), !hidden); }

double LinuxView::alpha() const { return gtk_widget_get_opacity(widget()); }

void LinuxView::applyAlpha(double alpha) {
  gtk_widget_set_opacity(widget(), alpha);
  updateTargeting();
}

// A view that cannot be seen takes no pointer events, as on the phone.
void LinuxView::updateTargeting() {
  gtk_widget_set_can_target(widget(), userInteractionEnabled_ && alpha() >= 0.01);
}

void LinuxView::setUserInteractionEnabled(bool enabled) {
  TVL_ASSERT_MAIN_THREAD();
  userInteractionEnabled_ = enabled;
  updateTargeting();
}

void LinuxView::setAlpha(double alpha, double seconds, std::function<void()> done) {
  TVL_ASSERT_MAIN_THREAD();
  animateAlpha(alpha, Animation{seconds, 0, AnimationCurve::EaseInOut}, std::move(done));
}

// With neither duration nor delay the change is applied and the completion called before this
// returns; otherwise a Fade takes over and the completion runs from its last tick.
void LinuxView::animateAlpha(double alpha, const Animation& animation, std::function<void()> done) {
  TVL_ASSERT_MAIN_THREAD();
  // The interrupted animation's `done` runs outside whatever is unwinding now.
  if (fade_) {
    if (auto done = fade_->interrupt()) GLibSource::runSoon(std::move(done), G_PRIORITY_DEFAULT);
  }
  fade_.reset();
  if (animation.seconds <= 0 && animation.delay <= 0) {
    applyAlpha(alpha);
    if (done) done();
    return;
  }
  fade_ = std::make_unique<Fade>(*this, alpha, animation, std::move(done));
}

void LinuxView::setBackgroundColor(Color color) {
  TVL_ASSERT_MAIN_THREAD();
  background_ = color;
  applyStyle();
}

void LinuxView::setCornerRadius(double radius) {
  TVL_ASSERT_MAIN_THREAD();
  cornerRadius_ = radius;
  applyStyle();
}

void LinuxView::setShadow(const Shadow& shadow) {
  TVL_ASSERT_MAIN_THREAD();
  shadow_ = shadow;
  applyStyle();
}

void LinuxView::applyStyle() {
  auto rgba = [](Color c, double alpha) {
    return fmt::format("rgba({},{},{},{})", int(std::lround(c.red * 255)),
                       int(std::lround(c.green * 255)), int(std::lround(c.blue * 255)), alpha);
  };
  std::string css = "* {";
  if (background_) css += fmt::format(" background-color: {};", rgba(*background_, background_->alpha));
  if (cornerRadius_ > 0) css += fmt::format(" border-radius: {}px;", cornerRadius_);
  if (shadow_ && shadow_->opacity > 0)
    css += fmt::format(" box-shadow: {}px {}px {}px {};", shadow_->offset.width,
                       shadow_->offset.height, shadow_->radius,
                       rgba(shadow_->color, shadow_->color.alpha * shadow_->opacity));
  css += " }";
  auto* context = gtk_widget_get_style_context(widget());
  // The sheet leaves out what is unset, so the old provider has to go: otherwise a radius set back
  // to 0 would still apply from it.
  if (style_) gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(style_.get()));
  style_ = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(style_.get(), css.c_str(), gssize(css.size()));
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(style_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void LinuxView::setTapHandler(std::function<void()> handler) {
  TVL_ASSERT_MAIN_THREAD();
  tapHandler_ = std::move(handler);
  if (!tapHandler_) {
    tapReleased_.disconnect();
    if (tap_) gtk_widget_remove_controller(widget(), GTK_EVENT_CONTROLLER(tap_.get()));
    tap_.reset();
    return;
  }
  if (tap_) return;
  // gtk_widget_add_controller() takes over the reference that the constructor gave; this second
  // one lets the gesture be removed later. The same gesture serves handlers that replace this one.
  tap_ = GRef<GtkGesture>::retain(gtk_gesture_click_new());
  gtk_widget_add_controller(widget(), GTK_EVENT_CONTROLLER(tap_.get()));
  tapReleased_ = connectSignal<void, gint, gdouble, gdouble>(
      tap_.get(), "released", [this](gint, gdouble, gdouble) {
        // The handler may replace itself or let the view go; it runs from a copy.
        if (auto handler = tapHandler_) handler();
      });
}

void LinuxView::addSubview(std::shared_ptr<View> child) {
  TVL_ASSERT_MAIN_THREAD();
  auto* gtkChild = dynamic_cast<LinuxView*>(child.get());
  assert(gtkChild && "only GTK views go into GTK views");
  if (!gtkChild) return;
  // The argument keeps the view alive while its old superview drops its reference. Adding a view
  // again to the same superview thus moves it to the front.
  if (gtkChild->superview_) gtkChild->removeFromSuperview();
  Rect bounds = frame();
  Rect childFrame = gtkChild->frame_;
  bool covers = childFrame.x == 0 && childFrame.y == 0 && childFrame.width == bounds.width &&
                childFrame.height == bounds.height;
  if (covers && gtkChild->autoresizingMask_ == AutoresizingNone)
    gtkChild->autoresizingMask_ = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  gtkChild->superview_ = this;
  gtk_overlay_add_overlay(GTK_OVERLAY(widget()), gtkChild->widget());
  subviews_.push_back(std::move(child));
}

void LinuxView::sendSubviewToBack(View& child) {
  TVL_ASSERT_MAIN_THREAD();
  auto* gtkChild = dynamic_cast<LinuxView*>(&child);
  if (!gtkChild || gtkChild->superview_ != this) return;
  // Overlay children are drawn in child order, after the overlay's main child.
  gtk_widget_insert_after(gtkChild->widget(), widget(),
                          gtk_overlay_get_child(GTK_OVERLAY(widget())));
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& view) { return view.get() == &child; });
  // Keeps subviews_ in the drawing order of GTK's children: sending c to the back turns a, b, c
  // into c, a, b.
  std::rotate(subviews_.begin(), it, it + 1);
}

void LinuxView::detach(LinuxView& child) {
  gtk_overlay_remove_overlay(GTK_OVERLAY(widget()), child.widget());
  child.superview_ = nullptr;
  std::erase_if(subviews_, [&](const auto& view) { return view.get() == &child; });
}

void LinuxView::removeFromSuperview() {
  TVL_ASSERT_MAIN_THREAD();
  if (superview_) superview_->detach(*this);
}

void LinuxView::becomeFirstResponder() { gtk_widget_grab_focus(focusWidget()); }

}  // namespace tvl
