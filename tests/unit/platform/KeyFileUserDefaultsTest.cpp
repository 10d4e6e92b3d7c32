/*
 * Checks string defaults kept in a key file: values are readable at once from the instance that
 * set them, and reach another instance through synchronize. A missing or malformed file reads as
 * empty, and a failed save is reported by the return value.
 */
#include <gtest/gtest.h>

#include "KeyFileUserDefaults.h"
#include "support/TestApp.h"

namespace tvl {
namespace {

TEST(KeyFileUserDefaults, KeepsValuesAcrossInstancesOnceSynchronized) {
  test::TestApp folder;
  auto file = folder.root() / "config" / "app" / "defaults.ini";
  {
    KeyFileUserDefaults defaults(file);
    EXPECT_FALSE(defaults.stringForKey("TVLUUID"));
    defaults.setString("TVLUUID", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // Line breaks, separators, brackets and non-ASCII text mean something to a key file or its
    // encoding, so they must survive the round trip unchanged.
    defaults.setString("odd key", "line one\nline two; = [x] é");
    defaults.setString("empty", "");
    EXPECT_EQ(defaults.stringForKey("empty"), "");
    EXPECT_TRUE(defaults.synchronize());
  }
  KeyFileUserDefaults reread(file);
  EXPECT_EQ(reread.stringForKey("TVLUUID"), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(reread.stringForKey("odd key"), "line one\nline two; = [x] é");
  EXPECT_EQ(reread.stringForKey("empty"), "");
}

TEST(KeyFileUserDefaults, StartsEmptyFromAMissingOrBrokenFile) {
  test::TestApp folder;
  folder.write("bad.ini", "this is [not a key file");
  EXPECT_FALSE(KeyFileUserDefaults(folder.root() / "bad.ini").stringForKey("x"));
  KeyFileUserDefaults missing(folder.root() / "none.ini");
  EXPECT_FALSE(missing.stringForKey("x"));
  folder.write("blocker", "a file where a folder should be");
  // A regular file stands where the parent folder would be, so saving fails, yet the value stays
  // readable in memory.
  KeyFileUserDefaults unwritable(folder.root() / "blocker" / "defaults.ini");
  unwritable.setString("k", "v");
  EXPECT_FALSE(unwritable.synchronize());
  EXPECT_EQ(unwritable.stringForKey("k"), "v");
}

}  // namespace
}  // namespace tvl
