#include "app/WindowScreenshot.h"

namespace tvl {

namespace {

// Two animation frames: the first may still be the one being prepared when the call arrives.
constexpr const char* kPageDrewAFrame =
    "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));";
constexpr int kPaintTries = 60;
// A page that answers no animation frame in this time (a busy script) is pictured as it is.
constexpr guint kPageFrameMs = 3000;
constexpr guint kDeadlineMs = 15000;

}  // namespace

WindowScreenshot::WindowScreenshot(GtkWindow* window, GtkWidget* content, WebKitWebView* page,
                                   std::filesystem::path path, Done done)
    : window_(window),
      content_(content),
      page_(GObjectPtr<WebKitWebView>::retain(page)),
      path_(std::move(path)),
      done_(std::move(done)),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

WindowScreenshot::~WindowScreenshot() {
  g_cancellable_cancel(cancellable_.get());
  for (guint source : {deadline_, pageFrame_})
    if (source) g_source_remove(source);
}

void WindowScreenshot::take() {
  deadline_ = g_timeout_add(kDeadlineMs, [](gpointer data) {
    auto* self = static_cast<WindowScreenshot*>(data);
    self->deadline_ = 0;
    self->finish("the window painted no picture of the page in time");
    return gboolean(G_SOURCE_REMOVE);
  }, this);
  if (!page_) {
    waitForPaint();
    return;
  }
  pageFrame_ = g_timeout_add(kPageFrameMs, [](gpointer data) {
    auto* self = static_cast<WindowScreenshot*>(data);
    self->pageFrame_ = 0;
    self->waitForPaint();
    return gboolean(G_SOURCE_REMOVE);
  }, this);
  webkit_web_view_call_async_javascript_function(
      page_.get(), kPageDrewAFrame, -1, nullptr, nullptr, nullptr, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* raw = nullptr;
        auto value = GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &raw));
        GErrorPtr error(raw);
        // Cancelled means this object is gone. A page whose script failed is still pictured.
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        static_cast<WindowScreenshot*>(data)->waitForPaint();
      },
      this);
}

void WindowScreenshot::waitForPaint() {
  if (pageFrame_) g_source_remove(pageFrame_);
  pageFrame_ = 0;
  if (waiting_) return;
  waiting_ = true;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_));
  if (!clock) {
    finish("the window is not shown");
    return;
  }
  afterPaint_ = connectSignal<void>(clock, "after-paint", [this] { painted(); });
  gtk_widget_queue_draw(content_);
}

void WindowScreenshot::painted() {
  int width = gtk_widget_get_width(content_);
  int height = gtk_widget_get_height(content_);
  auto paintable = GObjectPtr<GdkPaintable>::adopt(gtk_widget_paintable_new(content_));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), GDK_SNAPSHOT(snapshot), width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (!node || width <= 0 || height <= 0) {
    if (node) gsk_render_node_unref(node);
    if (++tries_ >= kPaintTries) {
      finish("the window painted no picture of the page");
      return;
    }
    gtk_widget_queue_draw(content_);
    return;
  }
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window_));
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
  auto texture = GObjectPtr<GdkTexture>::adopt(gsk_renderer_render_texture(renderer, node, &bounds));
  gsk_render_node_unref(node);
  bool written = texture && gdk_texture_save_to_png(texture.get(), path_.c_str());
  finish(written ? "" : "cannot write " + path_.string());
}

void WindowScreenshot::finish(const std::string& error) {
  afterPaint_.disconnect();
  for (guint* source : {&deadline_, &pageFrame_}) {
    if (*source) g_source_remove(*source);
    *source = 0;
  }
  auto done = std::move(done_);
  if (done) done(error);
}

}  // namespace tvl
