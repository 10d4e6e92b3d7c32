/*
 * Checks the nesting measure of JSON, taken both from raw text and from a parsed value, and the
 * splitting of an array's text into element texts. Both measures answer whether a given depth is
 * exceeded, so the tests pin an exact depth by asking at that depth and one below.
 */
#include "platform/JSONNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace tvl {
namespace {

std::string nested(std::size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JSONNesting, TextAndValueAgreeOnTheDepthOfArraysAndObjects) {
  struct Case {
    std::string text;
    std::size_t depth;
  };
  // Scalars have depth 0 and each enclosing array or object adds one: in [1,[2],{"a":[3]}] the 3
  // sits inside an array, an object and the outer array, giving 3.
  const Case cases[] = {
      {"1", 0},
      {"\"[[[\"", 0},
      {"[]", 1},
      {"[1,[2],{\"a\":[3]}]", 3},
      {R"([{"a":{"b":{}}}])", 4},
      {R"(["]\"[[", ["x"]])", 2},  // brackets and an escaped quote inside a string
      {R"(["\\", [["y"]]])", 3},    // an escaped backslash ends before the quote
      {nested(600), 600},
  };
  for (const auto& c : cases) {
    auto value = nlohmann::json::parse(c.text);
    EXPECT_FALSE(jsonTextNestsDeeperThan(c.text, c.depth)) << c.text;
    EXPECT_FALSE(jsonValueNestsDeeperThan(value, c.depth)) << c.text;
    // The depth is unsigned, so 0 - 1 would wrap to a huge limit.
    if (c.depth == 0) continue;
    EXPECT_TRUE(jsonTextNestsDeeperThan(c.text, c.depth - 1)) << c.text;
    EXPECT_TRUE(jsonValueNestsDeeperThan(value, c.depth - 1)) << c.text;
  }
}

TEST(JSONNesting, MeasuresAHundredThousandLevelsWithoutRecursing) {
  std::string text = nested(100000);
  EXPECT_TRUE(jsonTextNestsDeeperThan(text, kJSONNestingLimit));
  // Parsing is iterative, and so is a value's destruction.
  auto value = nlohmann::json::parse(text);
  EXPECT_TRUE(jsonValueNestsDeeperThan(value, kJSONNestingLimit));
  EXPECT_FALSE(jsonValueNestsDeeperThan(value, 100000));
}

TEST(JSONNesting, SplitsAnArrayTextIntoItsElements) {
  using Texts = std::vector<std::string_view>;
  EXPECT_EQ(jsonArrayElementTexts(" [ ] "), Texts{});
  EXPECT_EQ(jsonArrayElementTexts(R"([ ["a,]", [1, 2]] , {"k": [","]}, 3 ])"),
            (Texts{R"(["a,]", [1, 2]])", R"({"k": [","]})", "3"}));
  // Splitting does not validate the elements: the gap between two commas comes back as an empty
  // text.
  EXPECT_EQ(jsonArrayElementTexts("[1,,2]"), (Texts{"1", "", "2"}));
  for (const char* notAnArray : {"", "{}", "\"[1]\"", "[1, [2]", "[1] 2"})
    EXPECT_EQ(jsonArrayElementTexts(notAnArray), std::nullopt) << notAnArray;
}

}  // namespace
}  // namespace tvl
