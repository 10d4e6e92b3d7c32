#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GLibSource.h"
#include "LinuxHandles.h"

namespace tvl {

// Writes what a window shows to a PNG file, once the page has drawn a frame and the window has
// painted it. A widget's picture exists only between its painting and its next change, so the
// picture is taken right after a frame was painted, and again after later frames until one
// holds it (a bounded number of tries). Main thread only.
class WindowScreenshot {
 public:
  // `done` gets an empty text on success, else why no file was written; it may destroy this.
  using Done = std::function<void(const std::string& error)>;

  // `page`, when given, is asked to draw a frame first.
  WindowScreenshot(GtkWindow* window, GtkWidget* content, WebKitWebView* page,
                   std::filesystem::path path, Done done);
  ~WindowScreenshot();
  WindowScreenshot(const WindowScreenshot&) = delete;
  WindowScreenshot& operator=(const WindowScreenshot&) = delete;

  void take();

 private:
  void waitForPaint();
  void painted();
  bool write();
  void finish(const std::string& error);

  GtkWindow* window_;
  GtkWidget* content_;
  GRef<WebKitWebView> page_;
  std::filesystem::path path_;
  Done done_;
  GRef<GCancellable> cancellable_;
  SignalConnection afterPaint_;
  GLibSource deadline_;
  GLibSource pageFrame_;
  bool waiting_ = false;
  int tries_ = 0;
};

}  // namespace tvl
