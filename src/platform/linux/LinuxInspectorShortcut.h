#pragma once

#include <webkit/webkit.h>

namespace tvl {

// F12 and Ctrl+Shift+I open the page's Web Inspector, where the web view is inspectable (its
// developer extras are on). Lives as long as the web view.
class LinuxInspectorShortcut {
 public:
  static void attach(WebKitWebView* view);
};

}  // namespace tvl
