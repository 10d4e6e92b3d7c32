/*
 * Checks where the application folders land under a given root, that asking for them leaves real
 * directories behind, and that the temporary folder is separate for each user and application.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/TestApp.h"
#include "XdgAppFolders.h"

namespace tvl {
namespace {

namespace fs = std::filesystem;

TEST(XdgAppFolders, MakesEachFolderBelowTheRoot) {
  test::TestApp root;
  XdgAppFolders folders("org.example.shop", root.root());
  EXPECT_EQ(folders.documentsFolder(), root.root() / "data/org.example.shop/Documents");
  EXPECT_EQ(folders.libraryFolder(), root.root() / "data/org.example.shop/Library");
  EXPECT_TRUE(fs::is_directory(folders.documentsFolder()));
  EXPECT_TRUE(fs::is_directory(folders.libraryFolder()));
}

TEST(XdgAppFolders, TheTemporaryFolderIsPrivateToTheApplicationAndUser) {
  test::TestApp root;
  XdgAppFolders shop("org.example.shop", root.root());
  XdgAppFolders other("org.example.other", root.root());
  fs::path temp = shop.temporaryFolder();
  EXPECT_EQ(temp,
            root.root() / "tmp" / ("tavolin-" + std::to_string(getuid())) / "org.example.shop");
  EXPECT_NE(temp, other.temporaryFolder());
  // The comparison is exact, so a group or other permission bit on this folder, or on the per-user
  // folder above it, fails the test.
  EXPECT_EQ(fs::status(temp).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(temp.parent_path()).permissions(), fs::perms::owner_all);
}

}  // namespace
}  // namespace tvl
