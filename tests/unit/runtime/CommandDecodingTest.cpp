// Reading a bridge message into its command: small texts, large ones as read (in place when
// padded), and those refused or dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/CommandDecoding.h"
#include "runtime/TVLCommandQueue.h"
#include "support/LogCapture.h"

namespace tvl {
namespace {

std::string command(const std::string& callbackId, const std::string& arguments) {
  return "[\"" + callbackId + "\",\"S\",\"a\",[" + arguments + "]]";
}

// The text in a mapping of its own, padded as a memory file's sender pads it: the padding holds
// what would break a reader that took it for text.
MessageText mapped(const std::string& text) {
  auto file = std::make_shared<std::string>(text + std::string(kMessageTextPadding, '"'));
  return MessageText(file, std::string_view(*file).substr(0, text.size()), kMessageTextPadding);
}

TEST(CommandDecoding, ReadsTheCommandOfEachFormAMessageComesIn) {
  const std::string pad(kLargeMessageBytes, 'x');
  const std::string rest = R"(,-0,{"k":1,"k":2},")" + pad + "\"";
  struct Case {
    MessageText text;
    bool asRead;
    const char* first;
  };
  const Case cases[] = {
      {command("cb", R"("\u00e9",-0,{"k":1,"k":2})"), false, "\xC3\xA9"},
      {command("cb", R"("\u00e9")" + rest), true, "\xC3\xA9"},
      {mapped(command("cb", R"("\u00e9")" + rest)), true, "\xC3\xA9"},
      {mapped(command("cb", R"("\u00e9",-0,{"k":1,"k":2})")), false, "\xC3\xA9"},
      // A lone surrogate, which the fast reader refuses, reads as U+FFFD.
      {command("cb", R"("\ud800")" + rest), false, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::vector<TVLCommandRefusal> refusals;
    auto decoded = decodeCommand(c.text, refusals);
    ASSERT_TRUE(decoded) << c.asRead;
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(decoded->callbackId(), "cb");
    EXPECT_EQ(decoded->keepsArgumentsAsRead(), c.asRead) << c.first;
    EXPECT_EQ(decoded->argumentAtIndex(0).string(), c.first);
    EXPECT_TRUE(decoded->argumentAtIndex(1).isNumber());
    EXPECT_FALSE(decoded->argumentAtIndex(1).integer()) << "-0 stays a real";
    EXPECT_EQ(decoded->argumentAtIndex(2).member("k").integer(), 2);
  }
}

TEST(CommandDecoding, RefusesWhatItWillNotReadAndDropsWhatIsNoCommand) {
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  const std::string pad(kLargeMessageBytes, 'x');
  struct Case {
    std::string text;
    std::optional<std::string> callbackId;
    std::string why;  // empty: dropped with a log line
  };
  const Case cases[] = {
      {command("deep", deep), "deep", TVLCommandQueue::nestedTooDeeply()},
      {command("deep", "\"" + pad + "\"," + deep), "deep", TVLCommandQueue::nestedTooDeeply()},
      {R"({"a":1})", std::nullopt, ""},
      {"[1,2,\"" + pad + "\"]", std::nullopt, ""},
      {"[\"cb\",", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    test::LogCapture log;
    std::vector<TVLCommandRefusal> refusals;
    EXPECT_FALSE(decodeCommand(c.text, refusals)) << c.text.substr(0, 40);
    if (c.why.empty()) {
      EXPECT_TRUE(refusals.empty());
      EXPECT_EQ(log.count("Dropped a bridge message that is not a command array"), 1);
      continue;
    }
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].callbackId, c.callbackId);
    EXPECT_EQ(refusals[0].why, c.why);
  }
}

}  // namespace
}  // namespace tvl
