#include "LinuxValueChannel.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include "GRef.h"
#include "platform/MainThread.h"
#include "webprocess/WebProcessMessages.h"

namespace tvl {

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) return false;
    data += written;
    size -= std::size_t(written);
  }
  return true;
}

// A memory file holding the text and a NUL, sealed so that the page's process reads exactly it.
int sealedFileOf(const std::string& text) {
  int fd = memfd_create("tavolin-value", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (!writeAll(fd, text.c_str(), text.size() + 1) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> LinuxValueChannel::send(WebKitWebView* view, std::string& json) {
  TVL_ASSERT_MAIN_THREAD();
  if (!available_ || json.size() < kMinimumSize) return std::nullopt;
  int fd = sealedFileOf(json);
  if (fd < 0) return std::nullopt;
  std::uint64_t number = nextValue_++;
  // The list takes the descriptor; the message, which is floating, goes with the send.
  auto files = GRef<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));
  auto* message = webkit_user_message_new_with_fd_list(
      kValueMessage, g_variant_new("(t)", guint64(number)), files.get());
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  json = std::string();
  return std::string(kTakeValueFunction) + "(" + std::to_string(number) + ")";
}

}  // namespace tvl
