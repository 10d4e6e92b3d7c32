#pragma once

#include <webkit/webkit-web-process-extension.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>

// The large commands of a page on their way to the web view: a few in flight at once, each
// until the web view has taken it, the rest waiting in order. A command goes as a sealed
// memory file while both sides have descriptors to spare, else inside its message. Bounding
// them bounds the descriptors and the memory they hold on the web view's side.
class CommandOutbox : public std::enable_shared_from_this<CommandOutbox> {
 public:
  static constexpr int kMaxInFlight = 8;

  enum class Taken { No = 0, Sent = 1, Waits = 2 };

  // The outbox of `page`, made with it.
  static std::shared_ptr<CommandOutbox> of(WebKitWebPage* page);
  ~CommandOutbox();

  // A command under the handler `name`, posted in the frame `frame`. A small one is taken
  // only behind others that wait, to keep its place.
  Taken post(std::string_view name, std::string_view text, std::string_view frame, bool large);
  // Sends the web view the message of the main frame's new document, whose reply says whether
  // memory files are welcome: the document's first large command need not go the slow way.
  void tellNewDocument(WebKitUserMessage* message);

 private:
  struct Command {
    std::string name;
    std::string text;
    std::string frame;
  };

  // What reads the web view's reply to a message.
  using Reader = void (CommandOutbox::*)(WebKitUserMessage* reply);

  explicit CommandOutbox(WebKitWebPage* page);
  void send(const Command& command);
  void sendWaiting();
  void sendToView(WebKitWebPage* page, WebKitUserMessage* message, Reader then);
  void didReply(WebKitUserMessage* reply);
  void takeWordOnFiles(WebKitUserMessage* reply);

  GWeakRef page_;
  std::deque<Command> waiting_;
  int inFlight_ = 0;
  // The web view's last word on whether it has descriptors for more memory files, given at each
  // new document and with each reply; until it has said, a command goes inside its message.
  bool filesWelcome_ = false;
};
