#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LinuxHandles.h"

namespace tvl {

// Writes what a web view's page says on its console, its uncaught errors and unhandled
// rejections, and the loads that failed, to a sink: one line each, led by its level ("LOG: ",
// "WARN: ", "ERROR: " ...). The page's text is made safe for a terminal
// (terminalSafe). Main thread only.
class LinuxPageConsole {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Watches `view`, whose content manager it fills, for as long as the view lives.
  static void attach(WebKitWebView* view, WebKitUserContentManager* content, Sink sink);

  // "LEVEL: text" for a message the page's script sent (a JSON list of level and text);
  // nothing for anything else.
  static std::optional<std::string> lineForMessage(const std::string& message);

 private:
  LinuxPageConsole(WebKitWebView* view, WebKitUserContentManager* content, Sink sink);
  void resourceStarted(WebKitWebResource* resource);

  WebKitWebView* view_;
  std::shared_ptr<const Sink> sink_;
  std::vector<SignalConnection> connections_;
};

}  // namespace tvl
