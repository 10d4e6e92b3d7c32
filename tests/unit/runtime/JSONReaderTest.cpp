#include <gtest/gtest.h>

#include "runtime/TVLJSONReader.h"

namespace tvl {
namespace {

TEST(JSONReader, ReadsWhatThePageSendsAsNlohmannWould) {
  struct Case {
    const char* text;
    json expected;
  } cases[] = {
      {R"([null,"S","a",[1,-2,2.5,true,{"k":"v"}]])",
       json::array({nullptr, "S", "a", json::array({1u, -2, 2.5, true, {{"k", "v"}}})})},
      // Beyond 64 bits an integer is a float, as in the page.
      {"[100000000000000000000]", json::array({1e20})},
      {R"(["\ud83d\ude00", "\uD83D\uDE00"])", json::array({"😀", "😀"})},
      // An escaped lone surrogate reads as U+FFFD; an escaped backslash is no escape of its own.
      {R"(["a\ud83d", "\udc00b", "\ud83d\ud83d", "\\ud83d"])",
       json::array({"a\uFFFD", "\uFFFDb", "\uFFFD\uFFFD", "\\ud83d"})},
      {R"({"\ud83d":1})", json{{"\uFFFD", 1u}}},
  };
  for (const auto& c : cases) {
    auto value = TVLJSONReader::read(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(*value, c.expected) << c.text;
    EXPECT_EQ(value->dump(), c.expected.dump()) << c.text;  // the same kinds of number too
  }
  EXPECT_TRUE(TVLJSONReader::read(R"([1])")->at(0).is_number_unsigned());
  using namespace std::string_literals;
  // A raw NUL is no JSON anywhere, also where the tolerant reader would take the rest.
  for (const std::string& bad : {""s, "["s, "[1] x"s, R"(["\ud83d)"s, "[\"\\uZZZZ\"]"s, "[1]\0garbage"s,
                                 "{\"a\":1}\0{\"b\":"s, "[\"\\ud83d\"]\0"s, "[\"a\0b\"]"s,
                                 "[100000000000000000000]\0"s})
    EXPECT_FALSE(TVLJSONReader::read(bad)) << bad;
}

std::string nested(std::size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JSONReader, RefusesTextsNestedDeeperThanTheLimitWithEitherReader) {
  using Failure = TVLJSONReader::Failure;
  const std::string loneSurrogate = R"("\ud83d")";  // only the tolerant reader takes it
  const std::string big = "[\"" + std::string(2 << 20, 'x') + "\",";  // past the kept parser
  struct Case {
    std::string text;
    std::size_t limit;
    std::optional<Failure> failure;
  };
  const Case cases[] = {
      {nested(kJSONNestingLimit), kJSONNestingLimit, std::nullopt},
      {nested(kJSONNestingLimit + 1), kJSONNestingLimit, Failure::TooDeep},
      {nested(kJSONNestingLimit, loneSurrogate), kJSONNestingLimit, std::nullopt},
      {nested(kJSONNestingLimit + 1, loneSurrogate), kJSONNestingLimit, Failure::TooDeep},
      {nested(100000), kJSONNestingLimit, Failure::TooDeep},
      {nested(100000, loneSurrogate), kJSONNestingLimit, Failure::TooDeep},
      {big + nested(2) + "]", 3, std::nullopt},
      {big + nested(3) + "]", 3, Failure::TooDeep},
      {R"({"a":[{"b":1}]})", 3, std::nullopt},
      {R"({"a":[{"b":[]}]})", 3, Failure::TooDeep},
      {"[[1]", 3, Failure::Malformed},
  };
  for (const auto& c : cases) {
    auto failure = Failure::Malformed;
    auto value = TVLJSONReader::read(c.text, c.limit, &failure);
    EXPECT_EQ(value.has_value(), !c.failure) << c.text.substr(0, 40);
    if (c.failure) {
      EXPECT_EQ(failure, *c.failure) << c.text.substr(0, 40);
    }
  }
  // The limit of one read does not stay with the thread's parser.
  EXPECT_TRUE(TVLJSONReader::read(nested(kJSONNestingLimit)));
}

}  // namespace
}  // namespace tvl
