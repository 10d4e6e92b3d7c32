#include <gtest/gtest.h>

#include <string>

#include "platform/PageScript.h"

namespace tvl {
namespace {

// The literal must read back as the text the page's own UTF-8 decoder would have made of it.
TEST(PageScript, WritesStringLiteralsInASCIIAsThePageWouldDecodeThem) {
  struct Case {
    std::string text;
    std::string literal;
  };
  const Case cases[] = {
      {"a'b\\c", R"('a\'b\\c')"},
      {"\n\t", R"('\u000a\u0009')"},
      {"\xC3\xA9\xE2\x80\xA8", R"('\u00e9\u2028')"},
      {"\xF0\x9F\x98\x80", R"('\ud83d\ude00')"},
      {"\xED\xA0\x80", R"('\ufffd\ufffd\ufffd')"},              // an encoded surrogate
      {"\xF4\x90\x80\x80", R"('\ufffd\ufffd\ufffd\ufffd')"},    // above U+10FFFF
      {"\xC0\xAF", R"('\ufffd\ufffd')"},                        // an overlong "/"
      {"\xE2\x82x", R"('\ufffdx')"},                            // a truncated sequence
  };
  for (const auto& c : cases) EXPECT_EQ(javaScriptStringLiteral(c.text), c.literal) << c.text;
  EXPECT_EQ(jsonParseExpression(R"(["\u00e9"])"), R"(JSON.parse('["\\u00e9"]'))");
}

}  // namespace
}  // namespace tvl
