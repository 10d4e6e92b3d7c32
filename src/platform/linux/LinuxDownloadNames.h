#pragma once

#include <webkit/webkit.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "LinuxHandles.h"

namespace tvl {

// The names that clicked links give their downloads (`<a download="name">`), as a script in the
// host's world sees the clicks. WebKit tells a download's name only once it fetches the download
// itself, which it cannot do for the app's own scheme. Only a link of its document's own origin
// names a download, as WebKit has it. Main thread only.
class LinuxDownloadNames {
 public:
  void install(WebKitUserContentManager* content);
  // The name the latest clicked link gave a download of `url`, taken; nothing when none did.
  std::optional<std::string> take(const std::string& url);

 private:
  void clicked(JSCValue* value);

  std::deque<std::pair<std::string, std::string>> recent_;
  SignalConnection connection_;
};

}  // namespace tvl
