/*
 * Carries a page's commands to its web view in order, with a limit on how many await a reply. post
 * sends a command at once, queues it or leaves it to the caller; each reply frees a place, and
 * didReply then sends from the queue. Replies also say whether texts may travel as sealed files,
 * which the next send goes by.
 */
#include "CommandOutbox.h"

#include <gio/gunixfdlist.h>

#include "GRef.h"
#include "SealedFile.h"
#include "WebProcessMessages.h"

namespace {

constexpr const char* kOutboxKey = "tavolin-command-outbox";

// Drops the page's own share; the outbox lives on while a caller still holds one.
void freeOutbox(gpointer data) { delete static_cast<std::shared_ptr<CommandOutbox>*>(data); }

}  // namespace

std::shared_ptr<CommandOutbox> CommandOutbox::of(WebKitWebPage* page) {
  auto* held = static_cast<std::shared_ptr<CommandOutbox>*>(g_object_get_data(G_OBJECT(page), kOutboxKey));
  if (held) return *held;
  auto outbox = std::shared_ptr<CommandOutbox>(new CommandOutbox(page));
  g_object_set_data_full(G_OBJECT(page), kOutboxKey, new std::shared_ptr<CommandOutbox>(outbox), freeOutbox);
  return outbox;
}

// The page owns the outbox through its object data, so a strong reference back would keep both
// alive for good.
CommandOutbox::CommandOutbox(WebKitWebPage* page) { g_weak_ref_init(&page_, page); }

CommandOutbox::~CommandOutbox() { g_weak_ref_clear(&page_); }

CommandOutbox::Taken CommandOutbox::post(std::string_view name, std::string_view text,
                                         std::string_view frame, bool large) {
  // A small command is left to the caller only while nothing waits; otherwise it joins the queue,
  // so that it does not overtake earlier commands.
  if (!large && waiting_.empty()) return Taken::No;
  Command command{std::string(name), std::string(text), std::string(frame)};
  if (waiting_.empty() && inFlight_ < kMaxInFlight) {
    send(command);
    return Taken::Sent;
  }
  waiting_.push_back(std::move(command));
  return Taken::Waits;
}

void CommandOutbox::send(const Command& command) {
  auto page = tvl::GRef<WebKitWebPage>::adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(&page_)));
  // Returns before the count goes up, since no reply will come to bring it down.
  if (!page) return;
  // -1 also when the file cannot be made, so the text then goes as bytes within the message.
  int fd = filesWelcome_ ? tvl::sealedFileOf(command.text) : -1;
  WebKitUserMessage* message = nullptr;
  if (fd >= 0) {
    // The list takes the descriptor; the message, which is floating, goes with the send.
    auto files = tvl::GRef<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));
    message = webkit_user_message_new_with_fd_list(
        tvl::kCommandMessage, g_variant_new("(ss)", command.name.c_str(), command.frame.c_str()),
        files.get());
  } else {
    GVariant* text = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, command.text.data(),
                                               command.text.size(), 1);
    message = webkit_user_message_new(
        tvl::kCommandMessage,
        g_variant_new("(ss@ay)", command.name.c_str(), command.frame.c_str(), text));
  }
  ++inFlight_;
  sendToView(page.get(), message, &CommandOutbox::didReply);
}

void CommandOutbox::sendToView(WebKitWebPage* page, WebKitUserMessage* message, Reader then) {
  struct Pending {
    std::weak_ptr<CommandOutbox> outbox;
    Reader then;
  };
  // The reply may come after the outbox has gone, so the callback holds it weakly and frees this
  // record either way.
  auto* pending = new Pending{weak_from_this(), then};
  webkit_web_page_send_message_to_view(
      page, message, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        auto reply = tvl::GRef<WebKitUserMessage>::adopt(
            webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr));
        if (auto self = pending->outbox.lock()) (self.get()->*pending->then)(reply.get());
      },
      pending);
}

// A failed send arrives here too, with a null reply, and still gives its place back. The word on
// files is read first, so that the commands sent next follow it.
void CommandOutbox::didReply(WebKitUserMessage* reply) {
  --inFlight_;
  takeWordOnFiles(reply);
  sendWaiting();
}

void CommandOutbox::takeWordOnFiles(WebKitUserMessage* reply) {
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  // A reply of another form, or none, leaves the earlier word standing.
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean welcome = TRUE;
    g_variant_get(parameters, "(b)", &welcome);
    filesWelcome_ = welcome;
  }
}

void CommandOutbox::tellNewDocument(WebKitUserMessage* message) {
  auto page = tvl::GRef<WebKitWebPage>::adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(&page_)));
  // The message is floating until a send takes it.
  if (!page) return g_object_unref(g_object_ref_sink(message));
  // This message is not counted in `inFlight_`, so its reply goes to takeWordOnFiles; didReply
  // would take one off for a command still unanswered.
  sendToView(page.get(), message, &CommandOutbox::takeWordOnFiles);
}

void CommandOutbox::sendWaiting() {
  // Once the page is gone, send counts nothing, so the loop empties the queue.
  while (!waiting_.empty() && inFlight_ < kMaxInFlight) {
    Command next = std::move(waiting_.front());
    waiting_.pop_front();
    send(next);
  }
}
