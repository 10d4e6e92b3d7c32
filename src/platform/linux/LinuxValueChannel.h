#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tvl {

// Hands large JSON values to the page through the host's module in the web process: the text
// goes as a sealed memory file, the module parses it into the page's value, and the evaluated
// script takes it by number. The host then holds the text once, not the script, the web view's
// copy of it and the copies of its message besides. Main thread only.
class LinuxValueChannel {
 public:
  // Values smaller than this go inside the script.
  static constexpr std::size_t kMinimumSize = 1 << 16;

  // The module answered from the page's process, so it can take values.
  void moduleDidAnswer() { available_ = true; }
  // The page's process is gone; the next one's module answers for itself.
  void processDidEnd() { available_ = false; }

  // Sends the JSON text to `view`'s page and answers the expression that takes its value there;
  // nothing, and the text left as it was, when the channel cannot take it.
  std::optional<std::string> send(WebKitWebView* view, std::string& json);

 private:
  bool available_ = false;
  std::uint64_t nextValue_ = 1;
};

}  // namespace tvl
