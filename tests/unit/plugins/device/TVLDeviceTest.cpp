/*
 * Calls the device plugin through a simulated host whose device facts and user defaults the tests
 * can change between calls. The identifier in the record comes from the value stored under
 * TVLUUID, else from the vendor, else from a random one, and whichever is chosen is stored for
 * later calls. The last test covers the version comparison by itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/UserDefaults.h"
#include "plugins/device/TVLDevice.h"
#include "plugins/device/TVLSystemVersion.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

// GoogleTest's own matcher: <regex> is the slowest header to compile.
constexpr const char* kCanonicalUUID = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";

// Each test gets a host of its own, so an identifier stored by one does not reach the next.
// Callback ids must be new for each call within a test, since info expects exactly one answer
// under its id.
class TVLDeviceTest : public ::testing::Test {
 protected:
  SimHost host{{.features = {{"Device", "TVLDevice"}}}};

  json info(const std::string& callbackId = "Dev1") {
    host.call(callbackId, "Device", "getDeviceInfo", json::array({"ignored", 42}));
    auto answers = host.answersFor(callbackId);
    EXPECT_EQ(answers.size(), 1u);
    // The expectation above does not stop the test, so this keeps the code below from indexing an
    // empty list.
    if (answers.empty()) return nullptr;
    EXPECT_EQ(answers[0].status, TVLResultStatus_OK);
    EXPECT_FALSE(answers[0].keepCallback);
    return answers[0].message;
  }
  std::optional<std::string> stored() {
    return host.sim->platform.userDefaults->stringForKey("TVLUUID");
  }
};

TEST_F(TVLDeviceTest, AnswersTheRecordWithTheVendorIdentifierKeptForLater) {
  host.sim->deviceFacts->modelName = "Board9,1";
  json record = info();
  // What the system says, not the names of another platform.
  EXPECT_EQ(record["manufacturer"], "Sim Works");
  EXPECT_EQ(record["platform"], "SimOS");
  EXPECT_EQ(record["model"], "Board9,1");
  EXPECT_EQ(record["version"], "17.4");
  EXPECT_EQ(record["tavolin"], TAVOLIN_VERSION);
  EXPECT_EQ(record["isVirtual"], false);
  EXPECT_EQ(record["isiOSAppOnMac"], false);
  EXPECT_EQ(record["uuid"], *host.sim->deviceFacts->vendorIdentifier);
  EXPECT_EQ(stored(), host.sim->deviceFacts->vendorIdentifier);
  EXPECT_EQ(record.size(), 8u);

  // A changed vendor identifier, or a new controller (a relaunch), keeps the stored one.
  host.sim->deviceFacts->vendorIdentifier = "11111111-2222-4333-8444-555555555555";
  EXPECT_EQ(info("Dev2")["uuid"], record["uuid"]);
  // The new controller shares the platform, and with it the user defaults, which is where the
  // plugin must find the identifier.
  TVLViewController relaunched(host.sim->platform);
  TVLDevice fresh;
  fresh.setViewController(&relaunched);
  EXPECT_EQ(fresh.deviceProperties()["uuid"], record["uuid"]);
}

TEST_F(TVLDeviceTest, AnswersAStoredIdentifierExactlyWhateverItsForm) {
  host.sim->platform.userDefaults->setString("TVLUUID", "not a uuid at all");
  EXPECT_EQ(info()["uuid"], "not a uuid at all");
}

TEST_F(TVLDeviceTest, MakesARandomIdentifierWhenTheVendorHasNone) {
  // An empty string counts as no identifier, both from the vendor and in the store.
  for (std::optional<std::string> vendor : {std::optional<std::string>(), std::optional(std::string()) }) {
    host.sim->platform.userDefaults->setString("TVLUUID", "");
    host.sim->deviceFacts->vendorIdentifier = vendor;
    std::string uuid = info("Dev" + std::to_string(host.answers().size()))["uuid"];
    EXPECT_THAT(uuid, ::testing::MatchesRegex(kCanonicalUUID));
    // Index 14 follows 8 + 1 + 4 + 1 characters and holds the UUID's version digit, which is 4 for
    // a random one.
    EXPECT_EQ(uuid[14], '4');
    EXPECT_EQ(stored(), uuid);
  }
}

TEST_F(TVLDeviceTest, AsksAboutTheDesktopOnlyFromVersion14) {
  host.sim->deviceFacts->onDesktop = true;
  struct Case {
    const char* version;
    bool onDesktop;
  };
  // "9" guards against comparing as text, where it would sort after "14".
  for (auto [version, expected] : {Case{"13.7", false}, Case{"9", false}, Case{"14.0", true},
                                   Case{"14", true}, Case{"17.4.1", true}}) {
    host.sim->deviceFacts->version = version;
    EXPECT_EQ(host.plugin<TVLDevice>("Device")->isiOSAppOnMac(), expected) << version;
  }
}

TEST(TVLSystemVersion, ComparesNumericallyByComponent) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Missing components count as zero, so "7.0" equals "7", and text without digits reads as 0.
  for (auto [a, b, sign] : {Case{"6.1", "7.0", -1}, Case{"7.0", "7", 0}, Case{"10.3", "7.0", 1},
                            Case{"13.0", "13", 0}, Case{"12", "13.0", -1}, Case{"7.0.1", "7.0", 1},
                            Case{"", "7.0", -1}, Case{"abc", "0", 0}}) {
    int result = TVLCompareSystemVersion(a, b);
    // Only the sign is compared, so the function may return any positive or negative number.
    EXPECT_EQ((result > 0) - (result < 0), sign) << a << " vs " << b;
  }
  EXPECT_DOUBLE_EQ(TVLSystemVersionFloatValue("10.3.1"), 10.3);
  EXPECT_DOUBLE_EQ(TVLSystemVersionFloatValue("11"), 11);
  EXPECT_DOUBLE_EQ(TVLSystemVersionFloatValue("x"), 0);
}

}  // namespace
}  // namespace tvl::test
