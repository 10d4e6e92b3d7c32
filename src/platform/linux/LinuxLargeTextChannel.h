#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "LinuxHandles.h"
#include "platform/WebView.h"

namespace tvl {

// The large texts between a web view and its page, which go through the host's module in the
// web process as sealed memory files: the page's commands come in, the host's JSON values go
// out. A value's text is parsed into the page's value there, and the evaluated script takes it
// by number; a command's file is mapped and handed on as it lies, with the padding its sender
// wrote after the text. Each way a few are in flight at once: a value until the script that
// takes it has run (the scripts with more wait their turn), a command until the web view
// replies to it, which it holds while the values fill their share, so that the page sends no
// more than the channel carries back. Main thread only.
class LinuxLargeTextChannel {
 public:
  static constexpr int kMaxInFlight = 8;

  // The module answered from the page's process, so it can take values.
  void moduleDidAnswer() { available_ = true; }
  // The page's process is gone; the next one's module answers for itself.
  void processDidEnd();
  // The page's main frame has the document numbered `document`: `message` tells it.
  void documentDidStart(WebKitUserMessage* message);
  std::uint64_t document() const { return document_; }

  // Whether a script with `count` values the channel would take may be evaluated now. One with
  // more than the channel holds goes when none is in flight; its values beyond go inside it.
  bool hasRoomFor(int count) const {
    return count == 0 || !available_ || inFlight_ == 0 || inFlight_ + count <= kMaxInFlight;
  }
  // The values sent since the last call, which the script about to be evaluated takes.
  int takeSentCount();
  // The script that takes `count` values has run, or will never run.
  void didTake(int count);

  // Sends the JSON text to `view`'s page and answers the expression that takes its value there;
  // nothing, and the text left as it was, when it is small or the channel cannot take it.
  std::optional<std::string> send(WebKitWebView* view, std::string& json);

  // A large command the relay posted through the module, in a memory file or inside the
  // message: its handler's name, the page's text and its frame. The caller checks that the name
  // is one it installed, then tells `didReceive`.
  static std::optional<ScriptMessage> commandOf(WebKitUserMessage* message);
  void didReceive(WebKitUserMessage* command);

 private:
  bool isFull() const { return inFlight_ >= kMaxInFlight; }
  // Whether memory files can be had, as `spare` tells; a line says so the first time they cannot.
  bool noteDescriptors(bool spare);
  // The module sends memory files only while the web view says it has descriptors for them.
  void replyWithDescriptors(WebKitUserMessage* message);

  bool available_ = false;
  std::uint64_t document_ = 0;
  std::uint64_t nextValue_ = 1;
  int inFlight_ = 0;
  int sent_ = 0;
  bool toldShortage_ = false;
  std::deque<GRef<WebKitUserMessage>> heldReplies_;
};

}  // namespace tvl
