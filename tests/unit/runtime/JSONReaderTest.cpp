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
  for (const char* bad : {"", "[", "[1] x", R"(["\ud83d)", "[\"\\uZZZZ\"]"})
    EXPECT_FALSE(TVLJSONReader::read(bad)) << bad;
}

}  // namespace
}  // namespace tvl
