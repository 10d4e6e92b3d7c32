#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tvl {

// Hands large JSON values to the page through the host's module in the web process: the text
// goes as a sealed memory file, the module parses it into the page's value, and the evaluated
// script takes it by number. The host then holds the text once, not the script, the web view's
// copy of it and the copies of its message besides. A few values are in flight at once, each
// until the script that takes it has run; the scripts with more wait their turn. Main thread
// only.
class LinuxValueChannel {
 public:
  // Values smaller than this go inside the script.
  static constexpr std::size_t kMinimumSize = 1 << 16;
  static constexpr int kMaxInFlight = 8;

  // The module answered from the page's process, so it can take values.
  void moduleDidAnswer() { available_ = true; }
  // The page's process is gone; the next one's module answers for itself.
  void processDidEnd() { available_ = false; }
  // The page's main frame has the document numbered `document`.
  void documentDidStart(std::uint64_t document) { document_ = document; }
  std::uint64_t document() const { return document_; }

  // Whether a script with `count` values the channel would take may be evaluated now. One with
  // more than the channel holds goes when none is in flight; its values beyond go inside it.
  bool hasRoomFor(int count) const {
    return count == 0 || !available_ || inFlight_ == 0 || inFlight_ + count <= kMaxInFlight;
  }
  bool isFull() const { return inFlight_ >= kMaxInFlight; }
  // The values sent since the last call, which the script about to be evaluated takes.
  int takeSentCount();
  // The script that takes `count` values has run, or will never run.
  void didTake(int count) { inFlight_ -= count; }

  // Whether memory files can be had, as `spare` tells; a line says so the first time they cannot.
  bool noteDescriptors(bool spare);

  // Sends the JSON text to `view`'s page and answers the expression that takes its value there;
  // nothing, and the text left as it was, when the channel cannot take it.
  std::optional<std::string> send(WebKitWebView* view, std::string& json);

 private:
  bool available_ = false;
  std::uint64_t document_ = 0;
  std::uint64_t nextValue_ = 1;
  int inFlight_ = 0;
  int sent_ = 0;
  bool toldShortage_ = false;
};

}  // namespace tvl
