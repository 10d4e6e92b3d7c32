/*
 * Moves a large JSON text to the page as a sealed memory file and returns the script expression
 * that fetches it by number. The counters here let callers limit and later settle what is in
 * flight.
 */
#include "LinuxValueChannel.h"

#include <gio/gunixfdlist.h>

#include "GRef.h"
#include "SealedFile.h"
#include "platform/MainThread.h"
#include "webprocess/WebProcessMessages.h"

namespace tvl {

std::optional<std::string> LinuxValueChannel::send(WebKitWebView* view, std::string& json) {
  TVL_ASSERT_MAIN_THREAD();
  if (!available_ || json.size() < kMinimumSize || isFull()) return std::nullopt;
  int fd = sealedFileOf(json);
  // A failed file returns before any counter changes, with `json` intact for the caller to send
  // inline.
  if (!noteDescriptors(fd >= 0)) return std::nullopt;
  std::uint64_t number = nextValue_++;
  // The list takes the descriptor; the message, which is floating, goes with the send.
  auto files = GRef<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));
  auto* message = webkit_user_message_new_with_fd_list(
      kValueMessage, g_variant_new("(tt)", guint64(number), guint64(document_)), files.get());
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  ++inFlight_;
  ++sent_;
  // Assigning a new string releases the large buffer, which clear() may keep.
  json = std::string();
  return std::string(kTakeValueFunction) + "(" + std::to_string(number) + ")";
}

bool LinuxValueChannel::noteDescriptors(bool spare) {
  // Once: near the limit the answer changes with nearly every message.
  if (!spare && !toldShortage_)
    g_printerr("tavolin: too few file descriptors are free for memory files; large messages go "
               "inside their messages while that lasts\n");
  toldShortage_ = toldShortage_ || !spare;
  return spare;
}

// Reading resets the count, so each value is credited to one script.
int LinuxValueChannel::takeSentCount() {
  int count = sent_;
  sent_ = 0;
  return count;
}

}  // namespace tvl
