#pragma once

#include <webkit/webkit-web-process-extension.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "GRef.h"

// The large texts between a page and its web view, as sealed memory files: the page's commands
// go out, the web view's JSON values come in and are parsed into the page's values. A few
// commands are in flight at once, each until the web view has taken it, the rest waiting in
// order; bounding them bounds the descriptors and the memory they hold on the web view's side.
// A command goes as a memory file while both sides have descriptors to spare, else inside its
// message.
class LargeTextChannel : public std::enable_shared_from_this<LargeTextChannel> {
 public:
  static constexpr int kMaxInFlight = 8;

  enum class Taken { No = 0, Sent = 1, Waits = 2 };

  // The channel of `page`, made with it.
  static std::shared_ptr<LargeTextChannel> of(WebKitWebPage* page);
  ~LargeTextChannel();

  // A command under the handler `name`, posted in the frame `frame`. A small one is taken
  // only behind others that wait, to keep its place.
  Taken post(std::string_view name, std::string_view text, std::string_view frame, bool large);
  // The main frame `frame` has a new document: numbers it from 1, and tells the web view, whose
  // reply says whether memory files are welcome, so that the document's first large command
  // need not go the slow way. Answers the number.
  guint64 documentDidStart(WebKitFrame* frame);
  // Parses a value of the web view into the main frame's document, where the next script of the
  // host takes it. A value meant for a document that is gone is dropped: no script of the new
  // one would take it.
  void receiveValue(WebKitUserMessage* message);

 private:
  struct Command {
    std::string name;
    std::string text;
    std::string frame;
  };

  // What reads the web view's reply to a message.
  using Reader = void (LargeTextChannel::*)(WebKitUserMessage* reply);

  explicit LargeTextChannel(WebKitWebPage* page);
  void send(std::string_view name, std::string_view text, std::string_view frame);
  void sendWaiting();
  void sendToView(WebKitUserMessage* message, Reader then);
  void didReply(WebKitUserMessage* reply);
  void takeWordOnFiles(WebKitUserMessage* reply);

  GWeakRef page_;
  std::deque<Command> waiting_;
  int inFlight_ = 0;
  // The web view's last word on whether it has descriptors for more memory files, given at each
  // new document and with each reply; until it has said, a command goes inside its message.
  bool filesWelcome_ = false;
  // The page hands out its main frame no more; the frame of its newest document is kept.
  tvl::GRef<WebKitFrame> mainFrame_;
  guint64 document_ = 0;
};
