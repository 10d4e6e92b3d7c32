/*
 * Checks the decoder that turns host scripts back into answers, using scripts produced by the real
 * command delegate as input. Whole scripts must return the id, status, message and keep flag that
 * went in, and joined scripts must return their answers in order. Truncated or malformed text must
 * give nothing, so that a broken script cannot pass for an answer in other tests.
 */
#include <gtest/gtest.h>

#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLPluginResult.h"
#include "support/PageValue.h"

namespace tvl::test {
namespace {

std::string scriptOf(const std::string& callbackId, TVLPluginResult result) {
  return TVLCommandDelegateImpl::resultScript(callbackId, std::move(result)).text();
}

// The tests read every answer through this decoder, so it must give back what the host wrote.
TEST(PageValue, AnswersReadBackAsTheHostWroteThem) {
  // The text mixes a single quote, a backslash, double quotes and characters outside ASCII, one of
  // them beyond 16 bits, because these are what escaping inside a quoted script can damage.
  auto kept = TVLPluginResult::resultWithStatusMessageAsDictionary(
      TVLResultStatus_OK, {{"text", "it's a \\ \"quote\", caf\u00e9 \U0001F600"}, {"n", {1, 2}}});
  // Only this row sets the flag; the others expect false, which pins the default.
  kept.setKeepCallbackAsBool(true);
  struct Case {
    TVLPluginResult result;
    json message;
    bool keep;
  } cases[] = {
      {kept, {{"text", "it's a \\ \"quote\", caf\u00e9 \U0001F600"}, {"n", {1, 2}}}, true},
      {TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, "a, b"), "a, b",
       false},
      {TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK, -7), -7, false},
      {TVLPluginResult::resultWithStatusMessageAsBool(TVLResultStatus_OK, false), false, false},
      {TVLPluginResult::resultWithStatusMessageAsArray(TVLResultStatus_OK, json::array()),
       json::array(), false},
  };
  for (auto& c : cases) {
    int status = static_cast<int>(c.result.status());
    auto answers = answersIn(scriptOf("cb9", c.result));
    ASSERT_EQ(answers.size(), 1u) << c.message.dump();
    EXPECT_EQ(answers[0].callbackId, "cb9");
    EXPECT_EQ(answers[0].status, status);
    EXPECT_EQ(answers[0].message, c.message);
    EXPECT_EQ(answers[0].keepCallback, c.keep);
  }
}

TEST(PageValue, ResultsThatWaitedTogetherAreReadInOrder) {
  // A semicolon joins the two scripts, so the decoder has to carry on after the first answer.
  std::string script =
      scriptOf("a", TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK, 1)) + ";" +
      scriptOf("b", TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, "x"));
  auto answers = answersIn(script);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].callbackId, "a");
  EXPECT_EQ(answers[1].message, "x");
}

// Cut anywhere, a script gives no answer rather than a wrong one, and is never read past its
// end (the sanitizer build checks the reads).
TEST(PageValue, ScriptsCutShortGiveNoAnswer) {
  std::string script = scriptOf(
      "cb1", TVLPluginResult::resultWithStatusMessageAsDictionary(
                 TVLResultStatus_OK, {{"k", "\u00e9\U0001F600'\\"}, {"list", {1, "two"}}}));
  // The loop stops one short of the full size, because the complete script does hold an answer.
  for (std::size_t size = 0; size < script.size(); ++size)
    EXPECT_TRUE(answersIn(std::string_view(script).substr(0, size)).empty()) << size;
}

TEST(PageValue, MalformedExpressionsHaveNoValue) {
  for (const char* text : {"", "JSON.parse('", "JSON.parse(')", "JSON.parse('\\u12')",
                           "JSON.parse('\\ud83d\\u')", "JSON.parse('{')", "{", "nope"})
    EXPECT_FALSE(pageValueOf(text)) << text;
  // The doubled backslash leaves the escape for the decoder to resolve, and the success shows that
  // the rows above fail for their content, not for the call form.
  EXPECT_EQ(pageValueOf("JSON.parse('[\"\\u00e9\"]')"), json::array({"\u00e9"}));
}

}  // namespace
}  // namespace tvl::test
