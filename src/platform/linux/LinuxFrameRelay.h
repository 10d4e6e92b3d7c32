#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>
#include <string_view>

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
  // The frame facts "1|0 ORIGIN URL" that the relay writes after a message.
  static std::optional<ScriptFrame> frameOf(std::string_view line);
};

}  // namespace tvl
