/*
 * Carries large texts between host and page outside the ordinary script path, with one count,
 * `inFlight_`, governing both directions. `send` raises it for each value that goes out, and
 * `didTake` lowers it once the caller reports the script done. A command is decoded by `commandOf`
 * and then passed to `didReceive`, which replies at once or holds the reply until the count allows
 * it. Each reply also says whether descriptors are free for further files.
 */
#include "LinuxLargeTextChannel.h"

#include <gio/gunixfdlist.h>

#include <memory>

#include "LinuxFrameRelay.h"
#include "SealedFile.h"
#include "platform/Descriptors.h"
#include "platform/MainThread.h"
#include "webprocess/WebProcessMessages.h"

namespace tvl {

namespace {

// The text inside the message, up to its first NUL as a script message's would be, where it
// lies: the bytes after it are readable too.
MessageText inlineTextOf(GVariant* parameters) {
  // The child comes with its own reference, which the shared pointer below takes over, so the view
  // stays valid as long as the MessageText holds it. Of 10 bytes with a NUL at index 6, the text
  // is the first 6 and the padding 4.
  GVariant* bytes = g_variant_get_child_value(parameters, 2);
  gsize size = 0;
  auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
  std::string_view all(data ? data : "", data ? size : 0);
  std::string_view text = all.substr(0, all.find('\0'));
  return MessageText(std::shared_ptr<GVariant>(bytes, g_variant_unref), text, all.size() - text.size());
}

// The text of the message's one memory file, where it lies; nothing when the file is refused.
std::optional<MessageText> mappedTextOf(WebKitUserMessage* message) {
  GUnixFDList* files = webkit_user_message_get_fd_list(message);
  if (!files || g_unix_fd_list_get_length(files) != 1) return std::nullopt;
  // The list hands out a duplicate, so the mapping gets a descriptor apart from the list's own.
  auto mapped = std::make_shared<const MappedText>(g_unix_fd_list_get(files, 0, nullptr));
  if (!mapped->text()) return std::nullopt;
  // The view and padding are read first because `mapped` is empty once it has been moved.
  std::string_view text = mapped->view();
  std::size_t padding = mapped->padding();
  return MessageText(std::move(mapped), text, padding);
}

}  // namespace

void LinuxLargeTextChannel::processDidEnd() {
  available_ = false;
  // These messages came from the process that ended, so nobody waits for their replies.
  heldReplies_.clear();
}

// Parameters of another type make the document number 0; the message is answered either way.
void LinuxLargeTextChannel::documentDidStart(WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  guint64 document = 0;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)")))
    g_variant_get(parameters, "(t)", &document);
  document_ = document;
  replyWithDescriptors(message);
}

std::optional<std::string> LinuxLargeTextChannel::send(WebKitWebView* view, std::string& json) {
  TVL_ASSERT_MAIN_THREAD();
  if (!available_ || json.size() < kLargeMessageBytes || isFull()) return std::nullopt;
  int fd = sealedFileOf(json);
  // Returning before any counter moves leaves `json` whole, so the caller can still use the text
  // itself.
  if (!noteDescriptors(fd >= 0)) return std::nullopt;
  std::uint64_t number = nextValue_++;
  // The list takes the descriptor; the message, which is floating, goes with the send.
  auto files = GRef<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));
  // The value carries the number of the document current at sending, next to its own.
  auto* message = webkit_user_message_new_with_fd_list(
      kValueMessage, g_variant_new("(tt)", guint64(number), guint64(document_)), files.get());
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  ++inFlight_;
  ++sent_;
  json = std::string();
  return std::string(kTakeValueFunction) + "(" + std::to_string(number) + ")";
}

// Resets `sent_` but not `inFlight_`: after three sends this gives 3, then 0, while all three stay
// in flight until `didTake(3)`.
int LinuxLargeTextChannel::takeSentCount() {
  int count = sent_;
  sent_ = 0;
  return count;
}

void LinuxLargeTextChannel::didTake(int count) {
  inFlight_ -= count;
  // Replying does not change `inFlight_`, so as soon as there is room the whole queue goes, oldest
  // first: from 8 in flight, `didTake(1)` releases every held reply.
  while (!heldReplies_.empty() && !isFull()) {
    auto reply = std::move(heldReplies_.front());
    heldReplies_.pop_front();
    replyWithDescriptors(reply.get());
  }
}

std::optional<ScriptMessage> LinuxLargeTextChannel::commandOf(WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // The type tells where the text is: "(ssay)" has it as bytes in the message, "(ss)" in an
  // attached file.
  bool inside = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssay)"));
  if (!inside && !(parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))))
    return std::nullopt;
  const char* name = nullptr;
  const char* line = nullptr;
  // "&s" borrows the strings from the message, so they are not freed here and last only as long as
  // it does.
  g_variant_get_child(parameters, 0, "&s", &name);
  g_variant_get_child(parameters, 1, "&s", &line);
  auto frame = LinuxFrameRelay::frameOf(line);
  auto text = inside ? std::optional(inlineTextOf(parameters)) : mappedTextOf(message);
  if (!frame || !text) return std::nullopt;
  return ScriptMessage{name, std::move(*text), std::move(*frame)};
}

void LinuxLargeTextChannel::didReceive(WebKitUserMessage* command) {
  // A command also queues when others already wait, so that replies keep the order of arrival.
  if (isFull() || !heldReplies_.empty())
    heldReplies_.push_back(GRef<WebKitUserMessage>::retain(command));
  else
    replyWithDescriptors(command);
}

bool LinuxLargeTextChannel::noteDescriptors(bool spare) {
  // Once: near the limit the answer changes with nearly every message.
  if (!spare && !toldShortage_)
    g_printerr("tavolin: too few file descriptors are free for memory files; large messages go "
               "inside their messages while that lasts\n");
  toldShortage_ = toldShortage_ || !spare;
  return spare;
}

void LinuxLargeTextChannel::replyWithDescriptors(WebKitUserMessage* message) {
  // Asked when the reply goes out, so a held command reports the descriptors free at its release,
  // not at its arrival.
  bool files = noteDescriptors(descriptorsToSpare());
  webkit_user_message_send_reply(
      message, webkit_user_message_new(webkit_user_message_get_name(message), g_variant_new("(b)", files)));
}

}  // namespace tvl
