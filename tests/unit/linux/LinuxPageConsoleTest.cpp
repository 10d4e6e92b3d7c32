/*
 * Checks how page text is made printable for a terminal and how a console message becomes one
 * line.
 */
#include <gtest/gtest.h>

#include <string>

#include "LinuxPageConsole.h"

namespace tvl {
namespace {

TEST(LinuxPageConsole, BlanksControlsAndCutsBetweenCharacters) {
  struct Case {
    std::string text;
    std::string printable;
  };
  // The limit is 4000 bytes: 3999 plus a two-byte é would be split, so the é is dropped whole. The
  // literal after \x9B is divided because 31 would extend the hex escape.
  const Case cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"a\nb\tc\x1B[2J\x7F", "a b c [2J "},
      {"\xC2\x9B" "31m\xC2\x80\xC2\xA0", " 31m \xC2\xA0"},  // C1 controls; NBSP stays
      {std::string(3999, 'x') + "\xC3\xA9", std::string(3999, 'x') + "…"},
      {std::string(4000, 'x'), std::string(4000, 'x')},
      {std::string(4001, 'x'), std::string(4000, 'x') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinuxPageConsole::printable(c.text), c.printable) << c.text;
  EXPECT_EQ(LinuxPageConsole::lineForMessage(R"(["WARN","a\u0007b"])"), "WARN: a b");
  EXPECT_FALSE(LinuxPageConsole::lineForMessage(R"(["EVIL","a"])"));
}

}  // namespace
}  // namespace tvl
