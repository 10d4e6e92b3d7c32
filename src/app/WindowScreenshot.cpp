/*
 * Pictures a widget in steps driven by the main loop: take() asks the page for a frame,
 * waitForPaint() hooks the window's frame clock, painted() turns the widget into a texture and a
 * PNG, and finish() reports. Timers bound the wait for the page and the whole run. Success and
 * failure both end in finish(), which stops the timers and the signal.
 */
#include "app/WindowScreenshot.h"

#include "platform/MainThread.h"

namespace tvl {

namespace {

// Two animation frames: the first may still be the one being prepared when the call arrives.
constexpr const char* kPageDrewAFrame =
    "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));";
// Counts paints that gave no picture; the 60th ends the attempt.
constexpr int kPaintTries = 60;
// A page that answers no animation frame in this time (a busy script) is pictured as it is.
constexpr std::chrono::milliseconds kPageFrame{3000};
constexpr std::chrono::milliseconds kDeadline{15000};

}  // namespace

WindowScreenshot::WindowScreenshot(GtkWindow* window, GtkWidget* content, WebKitWebView* page,
                                   std::filesystem::path path, Done done)
    : window_(window),
      content_(content),
      page_(GRef<WebKitWebView>::retain(page)),
      path_(std::move(path)),
      done_(std::move(done)),
      cancellable_(GRef<GCancellable>::adopt(g_cancellable_new())) {}

// The script's callback holds a bare pointer to this object. Cancelling makes it see
// G_IO_ERROR_CANCELLED and return before it uses that pointer.
WindowScreenshot::~WindowScreenshot() { g_cancellable_cancel(cancellable_.get()); }

void WindowScreenshot::take() {
  TVL_ASSERT_MAIN_THREAD();
  // Started before anything else, so it also covers a window that never paints.
  deadline_ = GLibSource::timeout(kDeadline, [this] {
    finish("the window painted no picture of the page in time");
    return false;
  });
  if (!page_) {
    waitForPaint();
    return;
  }
  // Races with the script's answer below; whichever comes first moves on to waitForPaint().
  pageFrame_ = GLibSource::timeout(kPageFrame, [this] {
    waitForPaint();
    return false;
  });
  webkit_web_view_call_async_javascript_function(
      page_.get(), kPageDrewAFrame, -1, nullptr, nullptr, nullptr, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* raw = nullptr;
        auto value = GRef<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &raw));
        GErrorPtr error(raw);
        // Cancelled means this object is gone. A page whose script failed is still pictured.
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        static_cast<WindowScreenshot*>(data)->waitForPaint();
      },
      this);
}

void WindowScreenshot::waitForPaint() {
  pageFrame_.cancel();
  // The timer and the script's callback can both arrive here, and a second pass would connect the
  // signal again.
  if (waiting_) return;
  waiting_ = true;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_));
  if (!clock) {
    finish("the window is not shown");
    return;
  }
  afterPaint_ = connectSignal<void>(clock, "after-paint", [this] { painted(); });
  // An idle window paints no frames, so one is requested to make "after-paint" fire.
  gtk_widget_queue_draw(content_);
}

void WindowScreenshot::painted() {
  int width = gtk_widget_get_width(content_);
  int height = gtk_widget_get_height(content_);
  auto paintable = GRef<GdkPaintable>::adopt(gtk_widget_paintable_new(content_));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), GDK_SNAPSHOT(snapshot), width, height);
  auto node = GRef<GskRenderNode>::adopt(gtk_snapshot_free_to_node(snapshot));
  if (!node || width <= 0 || height <= 0) {
    // finish() may destroy this object, so the return must follow it at once. Otherwise another
    // draw is queued, which brings the next "after-paint".
    if (++tries_ >= kPaintTries) {
      finish("the window painted no picture of the page");
      return;
    }
    gtk_widget_queue_draw(content_);
    return;
  }
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window_));
  // The texture has the widget's size in logical units: an 800 by 600 widget gives an 800 by 600
  // picture, whatever the display scale.
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
  auto texture = GRef<GdkTexture>::adopt(gsk_renderer_render_texture(renderer, node.get(), &bounds));
  bool written = texture && gdk_texture_save_to_png(texture.get(), path_.c_str());
  finish(written ? "" : "cannot write " + path_.string());
}

void WindowScreenshot::finish(const std::string& error) {
  afterPaint_.disconnect();
  deadline_.cancel();
  pageFrame_.cancel();
  // The callback may destroy this object, so it is moved to a local variable and called last,
  // after every member has been used.
  auto done = std::move(done_);
  if (done) done(error);
}

}  // namespace tvl
