#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LinuxLargeTextChannel.h"
#include "SealedFile.h"
#include "webprocess/WebProcessMessages.h"

namespace tvl {
namespace {

constexpr const char* kFrame = "1 app://localhost app://localhost/index.html";

// A command message as the web process sends it, with `fd` (taken) as its one memory file.
GRef<WebKitUserMessage> commandWithFile(int fd) {
  auto files = GRef<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));
  return GRef<WebKitUserMessage>::adopt(webkit_user_message_new_with_fd_list(
      kCommandMessage, g_variant_new("(ss)", "bridge", kFrame), files.get()));
}

// A memory file holding `bytes`, sealed against shrinking and writing or not.
int memoryFile(const std::string& bytes, bool sealed) {
  int fd = memfd_create("test-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  if (sealed) {
    EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_WRITE), 0);
  }
  return fd;
}

TEST(LinuxLargeTextChannel, HandsOnACommandFileWhereItLiesWithItsPaddingOrRefusesIt) {
  const std::string large = "[\"" + std::string(kLargeMessageBytes, 'x') + "\"]";
  struct Case {
    const char* what;
    int fd;
    std::optional<std::string> text;
    // What may be read past the text: a padded file lets its reader parse the text in place.
    std::size_t padding = 0;
  } cases[] = {
      {"padded by its sender", sealedFileOf(large), large, kMessageTextPadding},
      {"cut at its first NUL", sealedFileOf(std::string("[1]\0[2]", 7)), "[1]", kMessageTextPadding + 4},
      {"not padded, ending with a NUL", memoryFile("[3]" + std::string(1, '\0'), true), "[3]", 1},
      {"without a NUL at its end", memoryFile("[4]", true), std::nullopt},
      {"that its sender could still write", memoryFile("[5]" + std::string(64, '\0'), false), std::nullopt},
      {"empty", memoryFile("", true), std::nullopt},
  };
  for (auto& [what, fd, text, padding] : cases) {
    SCOPED_TRACE(what);
    std::optional<MessageText> body;
    {
      auto message = LinuxLargeTextChannel::commandOf(commandWithFile(fd).get());
      ASSERT_EQ(message.has_value(), text.has_value());
      if (!message) continue;
      EXPECT_EQ(message->name, "bridge");
      EXPECT_EQ(message->frame.origin, "app://localhost");
      body = message->body;
    }
    // The message is gone; the text's mapping stays as long as the text does.
    EXPECT_EQ(body->view(), *text);
    EXPECT_EQ(body->padding(), padding);
    EXPECT_EQ(body->view().data()[body->size()], '\0');
  }
}

TEST(LinuxLargeTextChannel, ReadsACommandInsideItsMessageUpToItsFirstNUL) {
  const char bytes[] = {'[', '1', ']', '\0', '[', '2', ']'};
  std::optional<ScriptMessage> command;
  {
    auto message = GRef<WebKitUserMessage>::adopt(webkit_user_message_new(
        kCommandMessage, g_variant_new("(ss@ay)", "bridge", kFrame,
                                       g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes, sizeof bytes, 1))));
    command = LinuxLargeTextChannel::commandOf(message.get());
  }
  ASSERT_TRUE(command);
  EXPECT_EQ(command->body.view(), "[1]");
  EXPECT_EQ(command->body.padding(), 4u);
}

}  // namespace
}  // namespace tvl
