/*
 * Checks the facts reported about a Linux machine, first on the real system and then against files
 * written under a temporary root. The first test adapts to what the machine offers, while the
 * second fixes the exact values. It rewrites the files under one object, so the facts must be read
 * at each call and not kept from construction.
 */
#include "LinuxDeviceFacts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>

#include "support/TestApp.h"

namespace tvl::test {
namespace {

// GoogleTest's own matcher: <regex> is the slowest header to compile.
constexpr const char* kCanonicalUUID = "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

TEST(LinuxDeviceFacts, DescribesThisMachine) {
  LinuxDeviceFacts facts("org.example");
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_FALSE(facts.model().empty());
  // Without a DMI product name the model falls back to the hardware name from uname.
  if (!std::ifstream("/sys/class/dmi/id/product_name")) {
    EXPECT_EQ(facts.model(), names.machine);
  }
  EXPECT_FALSE(facts.systemVersion().empty());
  EXPECT_EQ(facts.platformName(), "Linux");
  EXPECT_FALSE(facts.isiOSAppOnMac());

  if (!std::ifstream("/etc/machine-id")) GTEST_SKIP() << "no machine identifier here";
  auto identifier = facts.identifierForVendor();
  ASSERT_TRUE(identifier);
  EXPECT_THAT(*identifier, ::testing::MatchesRegex(kCanonicalUUID));
  // The identifier must be the same in a new object, yet differ between vendors on one machine.
  EXPECT_EQ(LinuxDeviceFacts("org.example").identifierForVendor(), identifier);
  EXPECT_NE(LinuxDeviceFacts("org.other").identifierForVendor(), identifier);
}

TEST(LinuxDeviceFacts, ReadsTheFilesOfAGivenRoot) {
  TestApp root;
  root.write("sys/class/dmi/id/product_name", "  Laptop X1 \n");
  root.write("sys/class/dmi/id/sys_vendor", "Example Computers Ltd\n");
  root.write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n");
  root.write("etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
  LinuxDeviceFacts facts("org.example", root.root());
  EXPECT_EQ(facts.manufacturer(), "Example Computers Ltd");
  EXPECT_EQ(facts.model(), "Laptop X1");
  EXPECT_EQ(facts.systemVersion(), "12");
  auto identifier = facts.identifierForVendor();
  ASSERT_TRUE(identifier);
  // The machine identifier itself must not show through.
  EXPECT_EQ(identifier->find("3D1219C7"), std::string::npos);

  // A malformed machine identifier gives no value at all rather than a weak one.
  root.write("etc/machine-id", "short\n");
  EXPECT_FALSE(facts.identifierForVendor());
  // The version is taken from VERSION_ID, then VERSION, then the kernel release; each rewrite
  // removes one more source.
  root.write("etc/os-release", "NAME=Named\nVERSION=\"2024 edition\"\n");
  EXPECT_EQ(facts.systemVersion(), "2024 edition");
  root.write("etc/os-release", "NAME=Rolling\n");
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(facts.systemVersion(), names.release);
  // Without DMI data (containers, some boards) the maker is not made up.
  std::filesystem::remove(root.root() / "sys/class/dmi/id/sys_vendor");
  EXPECT_EQ(facts.manufacturer(), "");
}

// The last component is dropped, but an identifier without a dot is kept whole.
TEST(LinuxDeviceFacts, TakesTheVendorFromTheApplicationIdentifier) {
  EXPECT_EQ(LinuxDeviceFacts::vendorOfApplicationId("org.example.notes"), "org.example");
  EXPECT_EQ(LinuxDeviceFacts::vendorOfApplicationId("notes"), "notes");
}

}  // namespace
}  // namespace tvl::test
