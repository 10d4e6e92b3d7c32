/*
 * Checks how a console message from the page, a JSON array of level and text, becomes one line of
 * output, or none for an unknown level.
 */
#include <gtest/gtest.h>

#include <string>

#include "LinuxPageConsole.h"

namespace tvl {
namespace {

TEST(LinuxPageConsole, ReadsTheLevelAndCleansTheText) {
  EXPECT_EQ(LinuxPageConsole::lineForMessage(R"(["WARN","a\u0007b"])"), "WARN: a b");
  EXPECT_FALSE(LinuxPageConsole::lineForMessage(R"(["EVIL","a"])"));
  // The 5000 characters are cut to 4000, with an ellipsis to show it.
  EXPECT_EQ(LinuxPageConsole::lineForMessage("[\"LOG\",\"" + std::string(5000, 'x') + "\"]"),
            "LOG: " + std::string(4000, 'x') + "…");
}

}  // namespace
}  // namespace tvl
