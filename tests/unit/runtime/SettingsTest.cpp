// Typed, case-insensitive preference lookups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/TVLJSON.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLSettings.h"
#include "support/LogCapture.h"

namespace tvl {
namespace {

using test::LogCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stores the value under "Key", so that a test can look it up in a different casing.
TVLSettings settingsWith(const std::string& value) {
  TVLSettings settings;
  settings.setTavolinSettingForKey(value, "Key");
  return settings;
}

TEST(Settings, FindsValuesUnderAnyCasing) {
  auto settings = settingsWith("true");
  for (const char* key : {"Key", "key", "KEY", "kEy"}) {
    // The plain lookup returns the stored text unchanged; reading it as a boolean happens only in
    // the typed call below.
    EXPECT_EQ(settings.tavolinSettingForKey(key), json("true"));
    EXPECT_TRUE(settings.tavolinBoolSettingForKey(key, false));
  }
  EXPECT_FALSE(settings.tavolinSettingForKey("other"));
}

TEST(Settings, ReadsBooleans) {
  struct Case {
    json value;
    bool defaultValue;
    bool expected;
  };
  // The recognized texts are paired with the opposite default, so the result cannot have come from
  // the default. "yes" and "on" have different defaults and each returns its own, which shows that
  // unrecognized text falls back.
  const Case cases[] = {
      {"TRUE", false, true},
      {"True", false, true},
      {"1", false, true},
      {"FALSE", true, false},
      {"0", true, false},
      {"yes", false, false},
      {"on", true, true},
      {"", true, true},
      {true, false, true},
      {0, true, false},
      {1, false, true},
      {2, true, true},
      {json::array(), true, true},
  };
  for (const auto& c : cases) {
    TVLSettings settings;
    settings.setTavolinSettingForKey(c.value, "flag");
    LogCapture log;
    EXPECT_EQ(settings.tavolinBoolSettingForKey("flag", c.defaultValue), c.expected) << c.value;
    // A value that is present but not understood falls back without a message; the line about a
    // default is for missing keys.
    EXPECT_THAT(log.lines(), IsEmpty());
  }
}

TEST(Settings, LogsAMissingBooleanWithTheKeyAsWritten) {
  TVLSettings settings;
  LogCapture log;
  EXPECT_TRUE(settings.tavolinBoolSettingForKey("AutoHideSplashScreen", true));
  EXPECT_FALSE(settings.tavolinBoolSettingForKey("Other", false));
  EXPECT_THAT(log.lines(),
              ElementsAre("The preference key \"AutoHideSplashScreen\" is not defined and will "
                          "default to \"TRUE\"",
                          "The preference key \"Other\" is not defined and will default to "
                          "\"FALSE\""));
}

// The number is read from the front of the text, so "1.5s" gives 1.5. Text with no number, such as
// "abc", gives 0 and not the default of 7, which is kept for a missing key.
TEST(Settings, ReadsFloatsFromTheStartOfTheText) {
  struct Case {
    json value;
    double expected;
  };
  // 0.1 is expected as 0.1f because the value passes through single precision, where it becomes
  // about 0.100000001.
  const Case cases[] = {
      {"1.5s", 1.5}, {"abc", 0},    {"  250", 250}, {"-2.5", -2.5}, {"+3", 3},
      {"", 0},       {"0.1", 0.1f}, {2000, 2000},   {0.1, 0.1f},    {true, 1},
  };
  EXPECT_EQ(settingsWith("1").tavolinFloatSettingForKey("missing", 7), 7);
  for (const auto& c : cases) {
    TVLSettings settings;
    settings.setTavolinSettingForKey(c.value, "n");
    EXPECT_EQ(settings.tavolinFloatSettingForKey("N", 7), c.expected) << c.value;
  }
}

TEST(TavolinPreferences, TheDefaultsLineNeedsAVerboseLog) {
  LogCapture log;
  TVLSettings settings;
  // The flag is global to the process, so the test turns it back on below and later tests still
  // see the message.
  TVLSetLogVerbose(false);
  settings.tavolinBoolSettingForKey("Missing", true);
  EXPECT_TRUE(log.lines().empty());
  TVLSetLogVerbose(true);
  settings.tavolinBoolSettingForKey("Missing", true);
  // Exactly one line for two identical calls: the quiet one left nothing behind to be written
  // later.
  EXPECT_EQ(log.count("The preference key \"Missing\" is not defined"), 1);
}

}  // namespace
}  // namespace tvl
