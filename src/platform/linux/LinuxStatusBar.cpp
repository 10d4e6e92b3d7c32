/*
 * Draws a status bar as a GTK strip with a title, a clock and a click handler, and keeps its
 * visibility and text colour. The constructor builds the widgets and starts the clock; the setters
 * then change the strip in place. Both ways of hiding it meet in `applyHidden`, which announces
 * real changes through the notification center.
 */
#include "LinuxStatusBar.h"

#include <fmt/format.h>

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

namespace tvl {

namespace {

constexpr const char* kStripCss =
    ".tvl-status-bar { background: transparent; padding: 0 12px; font-weight: 600;"
    " font-size: 12px; }"
    ".tvl-status-bar.dark { color: rgba(0,0,0,0.85); }"
    ".tvl-status-bar.light { color: rgba(255,255,255,0.95); }";

}  // namespace

LinuxStatusBar::LinuxStatusBar(std::shared_ptr<NotificationCenter> center, std::string title,
                               double height, std::function<double()> windowWidth,
                               std::function<void()> tapped)
    : center_(std::move(center)),
      height_(height),
      windowWidth_(std::move(windowWidth)),
      tapped_(std::move(tapped)),
      strip_(GRef<GtkWidget>::adopt(gtk_center_box_new())) {
  auto* strip = strip_.get();
  gtk_widget_set_valign(strip, GTK_ALIGN_START);
  gtk_widget_set_halign(strip, GTK_ALIGN_FILL);
  // A width of -1 leaves the width to the layout; the height is cut to whole pixels, so 20.5 asks
  // for 20.
  gtk_widget_set_size_request(strip, -1, int(height_));
  gtk_widget_add_css_class(strip, "tvl-status-bar");
  gtk_widget_add_css_class(strip, "dark");
  css_ = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css_.get(), kStripCss, -1);
  // The style sheet is installed for the whole display, not just this strip, so the destructor has
  // to take it out again.
  gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                             GTK_STYLE_PROVIDER(css_.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  auto* name = gtk_label_new(title.c_str());
  gtk_center_box_set_start_widget(GTK_CENTER_BOX(strip), name);
  clock_ = gtk_label_new("");
  // The strip owns the label from here on; `clock_` is a plain pointer, valid as long as the strip
  // is.
  gtk_center_box_set_center_widget(GTK_CENTER_BOX(strip), clock_);
  showTime();
  // Ticking each second keeps the displayed minute at most about a second late. Returning true
  // keeps the timer going.
  clockTicks_ = GLibSource::timeoutSeconds(1, [this] {
    showTime();
    return true;
  });

  auto* click = gtk_gesture_click_new();
  gtk_widget_add_controller(strip, GTK_EVENT_CONTROLLER(click));
  click_ = connectSignal<void, gint, gdouble, gdouble>(click, "released",
                                                      [this](gint, gdouble, gdouble) {
                                                        if (tapped_) tapped_();
                                                      });
}

LinuxStatusBar::~LinuxStatusBar() {
  gtk_style_context_remove_provider_for_display(gdk_display_get_default(),
                                                GTK_STYLE_PROVIDER(css_.get()));
}

void LinuxStatusBar::showTime() {
  auto now = GRef<GDateTime>::adopt(g_date_time_new_now_local());
  GCharPtr text(g_date_time_format(now.get(), "%H:%M"));
  gtk_label_set_text(GTK_LABEL(clock_), text.get());
}

Rect LinuxStatusBar::statusBarFrame() const {
  TVL_ASSERT_MAIN_THREAD();
  // A hidden bar keeps its width but reports height 0.
  return Rect{0, 0, windowWidth_(), hidden_ ? 0 : height_};
}

void LinuxStatusBar::setStatusBarHidden(bool hidden) { applyHidden(hidden); }

void LinuxStatusBar::setStatusBarStyle(int style) {
  TVL_ASSERT_MAIN_THREAD();
  style_ = style;
  bool light = style == StatusBarStyleLightContent;
  // Removes the opposite class first, so the strip carries exactly one of the two colours.
  gtk_widget_remove_css_class(strip_.get(), light ? "dark" : "light");
  gtk_widget_add_css_class(strip_.get(), light ? "light" : "dark");
}

void LinuxStatusBar::setNeedsStatusBarAppearanceUpdate(bool prefersHidden, int preferredStyle) {
  TVL_ASSERT_MAIN_THREAD();
  // The style goes first, so observers told about a visibility change already see the new one.
  setStatusBarStyle(preferredStyle);
  applyHidden(prefersHidden);
}

void LinuxStatusBar::applyHidden(bool hidden) {
  TVL_ASSERT_MAIN_THREAD();
  // Setting the same state again posts no notification.
  if (hidden == hidden_) return;
  // Stored before the post, so that observers asking for the frame or the hidden state get the new
  // values.
  hidden_ = hidden;
  gtk_widget_set_visible(strip_.get(), !hidden);
  if (center_) center_->post(StatusBarHiddenDidChangeNotification, nullptr, hidden);
}

}  // namespace tvl
