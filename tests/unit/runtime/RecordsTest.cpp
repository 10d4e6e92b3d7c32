// Command records, plugin results and the JSON helpers the bridge uses.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLJSON.h"
#include "runtime/TVLJSONDocument.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPluginResult.h"
#include "support/LogCapture.h"

namespace tvl {
namespace {

using test::LogCapture;

// Makes a value of the binary kind, which JSON text cannot express, so that decoded buffers have
// something to be compared with.
json bytes(std::initializer_list<std::uint8_t> b) {
  return json::binary(TVLBytes(b));
}

TEST(InvokedUrlCommand, BuildsTheRecordFromTheCommandArray) {
  auto command = TVLInvokedUrlCommand::commandFromJson(
      json::parse(R"([null, "Device", "getDeviceInfo", [], "ignored"])"));
  // A null in the first place reads as no callback id at all, not as an empty one; the fifth
  // element has no effect.
  EXPECT_FALSE(command.callbackId());
  EXPECT_EQ(command.className(), "Device");
  EXPECT_EQ(command.methodName(), "getDeviceInfo");
  EXPECT_EQ(command.arguments(), json::array());

  auto named = TVLInvokedUrlCommand::commandFromJson(json::parse(R"(["cb1", "S", "a", [1]])"));
  EXPECT_EQ(named.callbackId(), "cb1");
}

TEST(InvokedUrlCommand, ConvertsOnlyTopLevelBinaryArgumentsWithValidData) {
  struct Case {
    const char* argument;
    json expected;
  };
  // "AAEC" is the sextets 0, 0, 4, 2, which make the bytes 0, 1, 2. Empty data is valid and gives
  // an empty buffer, while a missing, non-string or badly encoded one leaves the object untouched.
  // The same object inside a list is not converted either.
  const Case cases[] = {
      {R"({"TVLType": "ArrayBuffer", "data": "AAEC"})", bytes({0, 1, 2})},
      {R"({"TVLType": "ArrayBuffer", "data": ""})", bytes({})},
      {R"({"TVLType": "ArrayBuffer"})", json::parse(R"({"TVLType": "ArrayBuffer"})")},
      {R"({"TVLType": "Other", "data": "AAEC"})",
       json::parse(R"({"TVLType": "Other", "data": "AAEC"})")},
      {R"([{"TVLType": "ArrayBuffer", "data": "AAEC"}])",
       json::parse(R"([{"TVLType": "ArrayBuffer", "data": "AAEC"}])")},
      // Not strict base64: left as the page sent it.
      {R"({"TVLType": "ArrayBuffer", "data": "AA\nEC"})",
       json::parse(R"({"TVLType": "ArrayBuffer", "data": "AA\nEC"})")},
      {R"({"TVLType": "ArrayBuffer", "data": "AAE"})",
       json::parse(R"({"TVLType": "ArrayBuffer", "data": "AAE"})")},
      {R"({"TVLType": "ArrayBuffer", "data": 5})",
       json::parse(R"({"TVLType": "ArrayBuffer", "data": 5})")},
  };
  for (const auto& c : cases) {
    // The neighbours on both sides show that a conversion replaces the argument in place and moves
    // nothing else.
    json arguments = json::array({"before", json::parse(c.argument), 7});
    TVLInvokedUrlCommand command(arguments, "cb", "S", "a");
    EXPECT_EQ(command.arguments(), json::array({"before", c.expected, 7})) << c.argument;
  }
}

TEST(InvokedUrlCommand, ACommandFromADocumentHoldsWhatOneFromTheTextsValueHolds) {
  // The first text gathers what two readers could treat differently: the largest unsigned 64-bit
  // integer, a repeated key, and a buffer object both at the top level and inside a list. The
  // second has a number where the class name belongs and is still a command.
  const char* texts[] = {
      R"(["cb1","S","a",[1,-2,18446744073709551615,2.5,"é",{"b":1,"b":[true]},
         {"TVLType":"ArrayBuffer","data":"AAEC"},[{"TVLType":"ArrayBuffer","data":"AAEC"}]]])",
      R"([null,5,"a",[],"ignored"])",
  };
  for (const char* text : texts) {
    auto asRead = TVLInvokedUrlCommand::commandFromDocument(TVLJSONDocument::read(text, 0, 32));
    ASSERT_TRUE(asRead) << text;
    auto fromValue = TVLInvokedUrlCommand::commandFromJson(json::parse(text));
    EXPECT_EQ(asRead->callbackId(), fromValue.callbackId()) << text;
    EXPECT_EQ(asRead->className(), fromValue.className()) << text;
    EXPECT_EQ(asRead->methodName(), fromValue.methodName()) << text;
    // Compared as text, because json equality would let 1 and 1.0 pass as the same, while their
    // dumps differ.
    EXPECT_EQ(asRead->arguments().dump(), fromValue.arguments().dump()) << text;
    // Asked after arguments() has built the value, so building it must not make the command forget
    // that it came from a document.
    EXPECT_TRUE(asRead->keepsArgumentsAsRead()) << text;
    EXPECT_FALSE(fromValue.keepsArgumentsAsRead()) << text;
  }
  // Three numbers, arguments that are an object, and a text that is no array at all each give no
  // command.
  for (const char* notACommand : {R"([1,2,3])", R"(["cb","S","a",{}])", R"({"a":1})"})
    EXPECT_FALSE(TVLInvokedUrlCommand::commandFromDocument(TVLJSONDocument::read(notACommand, 0, 32)))
        << notACommand;
}

// Copies share one lazily built value. A copy is asked on another thread while the original is
// asked here, so either may be the one that builds it.
TEST(InvokedUrlCommand, CopiesOfACommandAsReadBuildItsValueOnceWhicheverThreadAsksFirst) {
  auto command = TVLInvokedUrlCommand::commandFromDocument(
      TVLJSONDocument::read(R"(["cb","S","a",[{"k":[1,2,3]},"x"]])", 0, 32));
  ASSERT_TRUE(command);
  TVLInvokedUrlCommand copy = *command;
  const json* inThread = nullptr;
  std::thread other([&] { inThread = &copy.arguments(); });
  const json* here = &command->arguments();
  // The join has to come before inThread is read: it ends the other thread's write to it.
  other.join();
  // Addresses are compared, not contents; two equal values built separately would fail here.
  EXPECT_EQ(inThread, here);
  EXPECT_EQ(*here, json::parse(R"([{"k":[1,2,3]},"x"])"));
}

TEST(InvokedUrlCommand, AnswersTheDefaultForMissingNullOrMistypedArguments) {
  // Seven arguments, at indexes 0 to 6; "AA==" decodes to a single zero byte.
  TVLInvokedUrlCommand command(json::parse(R"(["text", null, 3, true, [1], {"a": 1},
                                            {"TVLType": "ArrayBuffer", "data": "AA=="}])"),
                               "cb", "S", "a");
  struct Case {
    std::size_t index;
    std::optional<TVLArgumentKind> kind;
    json expected;
  };
  // Without a kind, any value but null is accepted, so index 1 (null) and index 9 (past the end)
  // give the default. With a kind, a value of another type gives it too: the number at index 2 is
  // no String, and the list at index 4 is no Object.
  const Case cases[] = {
      {0, std::nullopt, "text"},
      {1, std::nullopt, "default"},
      {5, std::nullopt, {{"a", 1}}},
      {9, std::nullopt, "default"},
      {0, TVLArgumentKind::String, "text"},
      {2, TVLArgumentKind::String, "default"},
      {2, TVLArgumentKind::Number, 3},
      {3, TVLArgumentKind::Number, true},  // booleans are numbers
      {4, TVLArgumentKind::List, json::array({1})},
      {4, TVLArgumentKind::Object, "default"},
      {6, TVLArgumentKind::Bytes, bytes({0})},
      {0, TVLArgumentKind::Bytes, "default"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(command.argumentAtIndex(c.index, "default", c.kind).value(), c.expected) << c.index;
  // With no default named, a missing argument reads as null.
  EXPECT_TRUE(command.argumentAtIndex(9).isNull());
}

TEST(PluginResult, EncodesEachKindOfMessage) {
  using R = TVLPluginResult;
  struct Case {
    R result;
    std::string json;
  };
  // The numbers sit at the edges of their types. 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, so a detour through one would print ...992. The smallest int is written as a
  // subtraction because 2147483648 does not fit an int. In the error object, 9 is the status and
  // only the 3 reaches the message.
  const Case cases[] = {
      {R::resultWithStatus(TVLResultStatus_Error), "null"},
      {R(), "null"},
      {R::resultWithStatusMessageAsString(1, "a\"b\n"), R"("a\"b\n")"},
      {R::resultWithStatusMessageAsArray(1, json::array({1, "x"})), R"([1,"x"])"},
      {R::resultWithStatusMessageAsInt(1, 5), "5"},
      {R::resultWithStatusMessageAsInt(1, -2147483647 - 1), "-2147483648"},
      {R::resultWithStatusMessageAsNSInteger(1, 9007199254740993), "9007199254740993"},
      {R::resultWithStatusMessageAsNSUInteger(1, 18446744073709551615u), "18446744073709551615"},
      {R::resultWithStatusMessageAsDouble(1, 1.5), "1.5"},
      {R::resultWithStatusMessageAsBool(1, true), "true"},
      {R::resultWithStatusMessageAsBool(1, false), "false"},
      {R::resultWithStatusMessageAsDictionary(1, {{"k", "v"}}), R"({"k":"v"})"},
      {R::resultWithStatusMessageToErrorObject(9, 3), R"({"code":3})"},
      {R::resultWithStatusMessageAsJSONText(1, R"([{"rows":[]}])"), R"([{"rows":[]}])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.argumentsAsJSON(), c.json);
    EXPECT_FALSE(c.result.keepCallback());
  }
  // No message and a null message are different things here: the optional is empty, though it
  // encodes as "null".
  EXPECT_FALSE(R::resultWithStatus(TVLResultStatus_Error).message());
  EXPECT_EQ(R::resultWithStatus(TVLResultStatus_Error).status(), 9u);
}

// JSON text has no binary kind, so bytes travel as base64 in a tagged object. In a multipart
// message only the binary items are wrapped; "x" and 4 pass through as they are.
TEST(PluginResult, WrapsBytesInBinaryAndMultipartMessageObjects) {
  auto buffer = TVLPluginResult::resultWithStatusMessageAsArrayBuffer(1, {0, 1, 2});
  EXPECT_EQ(*buffer.message(), json::parse(R"({"TVLType": "ArrayBuffer", "data": "AAEC"})"));

  auto multipart = TVLPluginResult::resultWithStatusMessageAsMultipart(
      1, json::array({bytes({0, 1, 2}), "x", 4}));
  EXPECT_EQ(*multipart.message(), json::parse(R"({"TVLType": "MultiPart", "messages": [
              {"TVLType": "ArrayBuffer", "data": "AAEC"}, "x", 4]})"));
}

TEST(PluginResult, KeepsTheStatusTextsAndTheKeepCallbackFlag) {
  // The status number is the index into the texts, so their order must match the status values:
  // Error is 9 and its text is at 9.
  const auto& texts = TVLPluginResult::statusMessages();
  EXPECT_EQ(texts[0], "No result");
  EXPECT_EQ(texts[5], "Malformed url");
  EXPECT_EQ(texts[9], "Error");

  TVLPluginResult result = TVLPluginResult::resultWithStatus(1);
  result.setKeepCallbackAsBool(true);
  EXPECT_TRUE(result.keepCallback());
  // This setter takes a json value, and a number counts as a flag: 0 turns keeping off just as
  // false would.
  result.setKeepCallback(json(0));
  EXPECT_FALSE(result.keepCallback());
  result.setKeepCallback(json(true));
  EXPECT_TRUE(result.keepCallback());
}

TEST(PluginResult, BytesThatAreNotUTF8BecomeReplacementCharactersAndBuffersNull) {
  LogCapture log;
  // Both bytes are invalid as UTF-8, and each becomes U+FFFD, the bytes EF BF BD; the space
  // between them survives. Nothing is logged for this.
  auto badText = TVLPluginResult::resultWithStatusMessageAsString(1, "caf\xE9 \xff");
  EXPECT_EQ(badText.argumentsAsJSON(), "\"caf\xEF\xBF\xBD \xEF\xBF\xBD\"");
  EXPECT_TRUE(log.lines().empty());
  // Bytes placed in a dictionary are not wrapped as a buffer result is, so the whole message
  // encodes as null and one error line is logged.
  auto buffer = TVLPluginResult::resultWithStatusMessageAsDictionary(1, {{"b", bytes({1})}});
  EXPECT_EQ(buffer.argumentsAsJSON(), "null");
  EXPECT_EQ(log.count("NSArray JSONString error: "), 1);
}

TEST(JSONHelpers, EncodeListsCompactAndDictionariesIndented) {
  EXPECT_EQ(tvl_JSONStringOfArray(json::parse(R"([1, {"a": [true]}])")), R"([1,{"a":[true]}])");
  EXPECT_EQ(tvl_JSONStringOfDictionary({{"a", 1}}), "{\n  \"a\": 1\n}");
  EXPECT_EQ(tvl_JSONStringOfDictionary({{"a", "\xc3"}}), "{\n  \"a\": \"\xEF\xBF\xBD\"\n}");
  LogCapture log;
  // A binary value gives no text at all, unlike the bad byte above, which is replaced and still
  // encodes.
  EXPECT_FALSE(tvl_JSONStringOfDictionary({{"a", bytes({1})}}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("NSDictionary JSONString error: ", 0), 0u);
}

TEST(JSONHelpers, ParseObjectsAndFragmentsAndLogWhatFails) {
  struct Case {
    std::string text;
    bool object;
    bool fragment;
  };
  // The object parser takes only a list or a dictionary at the top, the fragment parser also a
  // bare value. So "42", "s" and null split the two, while cut-off text, empty text, trailing text
  // and bad UTF-8 fail both.
  const Case cases[] = {
      {R"([1, "a"])", true, true}, {R"({"a": {}})", true, true}, {"42", false, true},
      {R"("s")", false, true},     {"null", false, true},        {"[1,", false, false},
      {"", false, false},          {"[1] x", false, false},      {"[\"\xff\"]", false, false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    auto object = tvl_JSONObject(c.text);
    EXPECT_EQ(object.has_value(), c.object) << c.text;
    if (!c.object) {
      // One line per refusal, also for well-formed text such as "42" that is merely no object.
      ASSERT_EQ(log.lines().size(), 1u) << c.text;
      EXPECT_EQ(log.lines()[0].rfind("JSON text error: ", 0), 0u);
      EXPECT_NE(log.lines()[0].find(", Malformed Data: "), std::string::npos);
    }
    // Cleared so that the count below covers the fragment parser alone.
    log.clear();
    EXPECT_EQ(tvl_JSONFragment(c.text).has_value(), c.fragment) << c.text;
    if (!c.fragment) {
      ASSERT_EQ(log.lines().size(), 1u);
      // The fragment parser's error line leaves out the offending text, which the object parser's
      // line includes.
      EXPECT_EQ(log.lines()[0].find("Malformed Data"), std::string::npos);
    }
  }
}

TEST(JSONHelpers, LogAMultiLineTextAsOneLine) {
  LogCapture log;
  // The text is cut off, so it fails and is quoted in the log; its own line breaks must not split
  // that entry.
  tvl_JSONObject("[1,\n2,\n");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
}

TEST(Log, FoldsIdenticalLinesInARowIntoACount) {
  std::vector<std::string> lines;
  // The sink holds a reference to the local list, so it must be removed before the test returns.
  TVLSetLogSink([&](const std::string& line) { lines.push_back(line); });
  // The first line is written at once and the other 999 are only counted. The count comes out when
  // a different line arrives, which is why it stands before "other".
  for (int i = 0; i < 1000; ++i) TVLLog("flood");
  TVLLog("other");
  TVLLog("other");
  TVLLog("flood");
  TVLSetLogSink(nullptr);  // the count so far goes to the sink it belongs to
  EXPECT_EQ(lines, (std::vector<std::string>{"flood", "... repeated 999 times", "other",
                                             "... repeated 1 times", "flood"}));
}

// A line keeps its lead when a level word is followed by a colon or a space. "ERRORS counted" and
// a bare "INFO" do not qualify and get WARN, as does any line here without a level; verbose lines
// get DEBUG and the repeat count INFO.
TEST(Log, LeadsEveryLineByItsLevelWhenAskedTo) {
  std::vector<std::string> lines;
  TVLSetLogSink([&](const std::string& line) { lines.push_back(line); });
  TVLSetLogLevelsShown(true);
  TVLSetLogVerbose(true);
  for (const char* line : {"ERROR: a", "ERROR Internal navigation rejected", "WARNING: b", "INFO: c",
                           "LOG: d", "Failed to load webpage", "ERRORS counted", "INFO"})
    TVLLog("{}", line);
  TVLLogVerbose("[TVLTimer][x] 1ms");
  TVLLog("same");
  TVLLog("same");
  // Removed first, because this writes the pending count, which should still carry its level. The
  // two switches are then turned off, as they would otherwise stay on for later tests.
  TVLSetLogSink(nullptr);
  TVLSetLogVerbose(false);
  TVLSetLogLevelsShown(false);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ERROR: a", "ERROR Internal navigation rejected", "WARNING: b", "INFO: c",
                       "LOG: d", "WARN: Failed to load webpage", "WARN: ERRORS counted",
                       "WARN: INFO", "DEBUG: [TVLTimer][x] 1ms", "WARN: same",
                       "INFO: ... repeated 1 times"}));
}

TEST(Log, WritesTheCountEverySecondWhileAFloodLasts) {
  std::vector<std::string> lines;
  TVLSetLogSink([&](const std::string& line) { lines.push_back(line); });
  TVLLog("flood");
  TVLLog("flood");
  // Just over a second, so the next identical line finds the count due and has it written without
  // a different line arriving.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  TVLLog("flood");
  // The 2 stands for the second and third calls. It is checked while the sink is still set, so the
  // count written on removal cannot be what satisfies it.
  EXPECT_EQ(lines, (std::vector<std::string>{"flood", "... repeated 2 times"}));
  TVLSetLogSink(nullptr);
}

}  // namespace
}  // namespace tvl
