#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "platform/WebView.h"

namespace tvl {

// The message handlers of a web view live in the host's own script world, where a relay in every
// frame passes the page's messages on with the frame they come from (main frame or not, origin,
// URL); the page's own scripts cannot change what that world reads. The page posts to a handler
// of the same name in its world.
class LinuxFrameRelay {
 public:
  // Registers the handler `name` and the scripts that reach it; false when it exists already.
  static bool install(WebKitUserContentManager* content, const std::string& name);
  // A message the relay posted under `name`: the page's text and its frame.
  static std::optional<ScriptMessage> messageOf(const std::string& name, JSCValue* value);
  // A large message the relay posted through the host's web-process module, in a memory file or
  // inside the message: its handler's name, the page's text and its frame. The caller checks that the name is one it installed.
  static std::optional<ScriptMessage> messageOf(WebKitUserMessage* message);
};

}  // namespace tvl
