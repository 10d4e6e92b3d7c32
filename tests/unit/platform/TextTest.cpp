#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "platform/Text.h"

namespace tvl {
namespace {

// The text as the decoder reads it, written out again.
std::string repaired(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) appendUTF8(out, nextCodePoint(text, at));
  return out;
}

TEST(Text, TerminalSafeBlanksControlsAndCutsBetweenCharacters) {
  struct Case {
    std::string text;
    std::string safe;
  };
  const Case cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"a\nb\tc\x1B[2J\x7F", "a b c [2J "},
      {"\x1B]0;TITLE\x07\x1B]52;c;aGk=\x07", " ]0;TITLE  ]52;c;aGk= "},
      {"\xC2\x9B" "31m\xC2\x80\xC2\xA0", " 31m \xC2\xA0"},  // C1 controls; NBSP stays
      {"caf\xE9", "caf\xEF\xBF\xBD"},
      {std::string(3999, 'x') + "\xC3\xA9", std::string(3999, 'x') + "…"},
      {std::string(4000, 'x'), std::string(4000, 'x')},
      {std::string(4001, 'x'), std::string(4000, 'x') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalSafe(c.text), c.safe) << c.text;
}

TEST(Text, ValidatesAndRepairsUTF8) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    bool valid;
    std::string repaired;
  };
  const Case cases[] = {
      {"", true, ""},
      {std::string("a\0b", 3), true, std::string("a\0b", 3)},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", true, "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
      // Overlong forms: each byte is a subpart of its own.
      {"\xC0\x80", false, fffd + fffd},
      {"\xC1\xBF", false, fffd + fffd},
      {"\xE0\x9F\xBF", false, fffd + fffd + fffd},
      {"\xF0\x8F\xBF\xBF", false, fffd + fffd + fffd + fffd},
      // Surrogates, encoded singly or as a pair.
      {"\xED\xA0\x80", false, fffd + fffd + fffd},
      {"\xED\xA0\xBD\xED\xB8\x80", false, fffd + fffd + fffd + fffd + fffd + fffd},
      // Above U+10FFFF, and lead bytes that never start a sequence.
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
      {"\xF5\x80\x80\x80", false, fffd + fffd + fffd + fffd},
      {"\xFF" "a", false, fffd + "a"},
      // Truncated sequences: the lead and its fitting continuations are one subpart.
      {"\xE2\x82" "a", false, fffd + "a"},
      {"\xF0\x9F\x98", false, fffd},
      {"a\xC3", false, "a" + fffd},
      {"\x80\xBF", false, fffd + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUTF8(c.text), c.valid) << c.text;
    EXPECT_EQ(repaired(c.text), c.repaired) << c.text;
  }
}

TEST(Text, ReadsCodePointsAndRefusesToWriteWhatUTF8CannotCarry) {
  std::string text = "\xC3\xA9\xF0\x9F\x98\x80";
  std::size_t at = 0;
  EXPECT_EQ(nextCodePoint(text, at), U'\u00E9');
  EXPECT_EQ(at, 2u);
  EXPECT_EQ(nextCodePoint(text, at), U'\U0001F600');
  EXPECT_EQ(at, 6u);
  EXPECT_EQ(utf8SequenceLength(text, 0), 2u);
  EXPECT_EQ(utf8SequenceLength("\xC3", 0), 0u);

  for (char32_t point : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    appendUTF8(out, point);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << static_cast<std::uint32_t>(point);
  }
}

TEST(Text, FoldsASCIICaseOnlyInAnyLocale) {
  struct Case {
    const char* text;
    const char* lowered;
  };
  const Case cases[] = {
      {"", ""},
      {"Content-Type", "content-type"},
      {"AZaz09@[`{", "azaz09@[`{"},
      {"INFO.PLIST", "info.plist"},
      {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // É stays, only ASCII letters change
      {"\xC4\xB0I", "\xC4\xB0i"},                  // İ stays; I is i, not ı
  };
  // A process locale must not change the result (GTK sets the user's at start-up).
  const char* locale = std::setlocale(LC_CTYPE, "tr_TR.UTF-8");
  for (const auto& c : cases) EXPECT_EQ(asciiLowercase(c.text), c.lowered) << c.text;
  for (int c = 0; c < 256; ++c) {
    char in = static_cast<char>(c);
    char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : in;
    EXPECT_EQ(asciiLower(in), expected) << c;
  }
  if (locale) std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace tvl
