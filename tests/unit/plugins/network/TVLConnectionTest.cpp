/*
 * Tests how network flags become the connection word a page is told. Flags map to one of three
 * states; the word also depends on the system version and the radio technology, and a changed word
 * goes to the callback that asked last. The fixture runs the service on a simulated network, where
 * a test sets the flags, fires the change by hand and settles the host before it reads answers.
 * Further tests cover the background pause, a watch that cannot start and a callback that outlives
 * its object.
 */
#include <gtest/gtest.h>

#include "plugins/network/TVLConnection.h"
#include "plugins/network/TVLReachability.h"
#include "runtime/TVLNotifications.h"
#include "support/LogCapture.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

constexpr std::uint32_t R = ReachabilityFlagsReachable;
constexpr std::uint32_t Required = ReachabilityFlagsConnectionRequired;
constexpr std::uint32_t OnTraffic = ReachabilityFlagsConnectionOnTraffic;
constexpr std::uint32_t OnDemand = ReachabilityFlagsConnectionOnDemand;
constexpr std::uint32_t Intervention = ReachabilityFlagsInterventionRequired;
constexpr std::uint32_t WWAN = ReachabilityFlagsIsWWAN;

// Nothing counts without Reachable, so WWAN alone is NotReachable. With Reachable, WWAN wins even
// over Required. Otherwise Required blocks the connection unless OnTraffic or OnDemand is set, and
// the OnDemand row loses that exception again once Intervention joins it. Intervention without
// Required changes nothing.
TEST(TVLReachability, StatusFromFlagsFollowsTheFirstMatchingRule) {
  struct Case {
    std::uint32_t flags;
    NetworkStatus status;
  };
  for (auto [flags, status] : {
           Case{0, NotReachable},
           Case{WWAN, NotReachable},
           Case{R, ReachableViaWiFi},
           Case{R | WWAN | Required, ReachableViaWWAN},
           Case{R | Required | OnTraffic, ReachableViaWiFi},
           Case{R | Required | OnDemand, ReachableViaWiFi},
           Case{R | Required | OnDemand | Intervention, NotReachable},
           Case{R | OnDemand | Intervention, ReachableViaWiFi},
           Case{R | Required, NotReachable},
       }) {
    EXPECT_EQ(TVLReachability::networkStatusForFlags(flags), status) << flags;
  }
}

class TVLConnectionTest : public ::testing::Test {
 protected:
  // Pages address the service as NetworkStatus, while TVLConnection is the class behind that name;
  // both calls and plugin lookups use the first.
  SimHost host{{.features = {{"NetworkStatus", "TVLConnection"}}}};
  SimReachability& network() { return *host.sim->reachability; }
  std::shared_ptr<TVLConnection> connection() {
    return host.plugin<TVLConnection>("NetworkStatus");
  }
  // Returns all words sent to this callback so far, not just new ones, so the expected lists grow
  // within a test. It also checks that each answer keeps the callback open, since later words
  // could not follow otherwise.
  std::vector<std::string> wordsFor(const std::string& callbackId) {
    std::vector<std::string> words;
    for (const auto& answer : host.answersFor(callbackId)) {
      EXPECT_EQ(answer.status, TVLResultStatus_OK);
      EXPECT_TRUE(answer.keepCallback);
      words.push_back(answer.message.get<std::string>());
    }
    return words;
  }
  // The flags must be set before the change fires, because the service reads them in response to
  // it. Settling then lets any answer reach the page.
  void change(std::uint32_t flags) {
    network().currentFlags = flags;
    network().fireChange();
    host.settle();
  }
};

TEST_F(TVLConnectionTest, ConnectionWordTable) {
  struct Case {
    std::uint32_t flags;
    const char* version;
    std::optional<std::string> radio;
    const char* word;
  };
  // The word does not simply follow the state: R | Required | OnDemand counts as Wi-Fi in the flag
  // table above but gives none here, and Required does the same to a mobile link. The 6.1 row
  // stays at cellular, while the 7.0 row is already refined to 2g by its radio. NR and the
  // lowercase lte are not among the recognised radios and fall back to cellular.
  const std::vector<Case> cases = {
      {0, "17.4", std::nullopt, "none"},
      {R, "17.4", std::nullopt, "wifi"},
      {R | Required | OnDemand, "17.4", std::nullopt, "none"},
      {R | WWAN | Required, "17.4", "LTE", "none"},
      {R | WWAN, "6.1", "LTE", "cellular"},
      {R | WWAN, "7.0", RadioAccessTechnologyGPRS, "2g"},
      {R | WWAN, "17.4", RadioAccessTechnologyEdge, "2g"},
      {R | WWAN, "17.4", RadioAccessTechnologyWCDMA, "3g"},
      {R | WWAN, "17.4", RadioAccessTechnologyHSUPA, "3g"},
      {R | WWAN, "17.4", RadioAccessTechnologyCDMAEVDORevB, "3g"},
      {R | WWAN, "17.4", RadioAccessTechnologyeHRPD, "3g"},
      {R | WWAN, "17.4", RadioAccessTechnologyLTE, "4g"},
      {R | WWAN, "17.4", RadioAccessTechnologyNR, "cellular"},
      {R | WWAN, "17.4", "lte", "cellular"},
      {R | WWAN, "17.4", std::nullopt, "cellular"},
  };
  auto plugin = connection();
  for (const auto& c : cases) {
    network().currentFlags = c.flags;
    network().radioTechnology = c.radio;
    host.sim->deviceFacts->version = c.version;
    EXPECT_EQ(plugin->w3cConnectionTypeFor(plugin->internetReach().get()), c.word)
        << c.flags << " " << c.version << " " << c.radio.value_or("(none)");
  }
  // The flags left by the last row would give cellular, so none here shows that unreadable flags
  // count as no connection.
  network().flagsReadable = false;
  EXPECT_EQ(plugin->w3cConnectionTypeFor(plugin->internetReach().get()), "none");
  EXPECT_EQ(plugin->w3cConnectionTypeFor(nullptr), "none");
  EXPECT_TRUE(TVLConnection::isCellularConnection("3g"));
  EXPECT_TRUE(TVLConnection::isCellularConnection("cellular"));
  EXPECT_FALSE(TVLConnection::isCellularConnection("wifi"));
}

TEST_F(TVLConnectionTest, WatchesTheDefaultRouteFromTheStart) {
  auto plugin = connection();
  ASSERT_EQ(network().targets.size(), 1u);
  // The list holds weak pointers, so a successful lock shows that the service itself keeps its
  // target alive.
  auto target = network().targets[0].lock();
  ASSERT_TRUE(target);
  // The all-zero address stands for the default route, so no particular remote host is being
  // watched.
  EXPECT_EQ(target->address, IPAddress::zeroIPv4());
  EXPECT_TRUE(target->scheduled);
  EXPECT_EQ(plugin->connectionType(), "wifi");
  // Changes before the page asks go to no callback.
  change(0);
  EXPECT_EQ(plugin->connectionType(), "none");
  EXPECT_TRUE(host.answers().empty());
}

TEST_F(TVLConnectionTest, SendsEachChangedWordToTheLatestCallback) {
  host.call("Net1", "NetworkStatus", "getConnectionInfo");
  EXPECT_EQ(wordsFor("Net1"), std::vector<std::string>{"wifi"});
  change(R | OnTraffic);  // still wifi: nothing sent
  change(0);
  EXPECT_EQ(wordsFor("Net1"), (std::vector<std::string>{"wifi", "none"}));

  // Net2 gets the current word at once and becomes the only receiver, so Net1 stays at its two
  // words while cellular goes to Net2.
  host.call("Net2", "NetworkStatus", "getConnectionInfo");
  change(R | WWAN);
  EXPECT_EQ(wordsFor("Net1").size(), 2u);
  EXPECT_EQ(wordsFor("Net2"), (std::vector<std::string>{"none", "cellular"}));
}

TEST_F(TVLConnectionTest, StopsWatchingInTheBackgroundAndReportsOnlyAChangeOnReturn) {
  host.call("Net1", "NetworkStatus", "getConnectionInfo");
  auto& center = *host.sim->platform.notificationCenter;
  center.post(ApplicationDidEnterBackgroundNotification);
  auto target = network().targets[0].lock();
  EXPECT_FALSE(target->scheduled);
  // Both changes happen while the watch is off. On return the flags mean wifi again, the word last
  // sent, so the page hears nothing.
  change(0);
  change(R);
  center.post(ApplicationWillEnterForegroundNotification);
  host.settle();
  EXPECT_TRUE(target->scheduled);
  EXPECT_EQ(wordsFor("Net1").size(), 1u);

  center.post(ApplicationDidEnterBackgroundNotification);
  // Set without firing a change: returning to the foreground must itself read the flags and send
  // the new word.
  network().currentFlags = R | WWAN;
  center.post(ApplicationWillEnterForegroundNotification);
  host.settle();
  EXPECT_EQ(wordsFor("Net1"), (std::vector<std::string>{"wifi", "cellular"}));
}

TEST_F(TVLConnectionTest, IgnoresNotificationsThatNameNoReachabilityObject) {
  host.call("Net1", "NetworkStatus", "getConnectionInfo");
  // The flags now call for another word, so handling either notification below would add a second
  // answer. The int merely supplies an address that belongs to no reachability object.
  network().currentFlags = R | WWAN;
  network().changeRadioAccessTechnology(RadioAccessTechnologyLTE);
  int other = 0;
  host.sim->platform.notificationCenter->post(kNetworkReachabilityChangedNotification, &other);
  host.settle();
  EXPECT_EQ(wordsFor("Net1").size(), 1u);
}

TEST_F(TVLConnectionTest, KeepsTheLastWordWhenWatchingCannotStart) {
  // Must come before connection(), because the service starts its watch when it is created. The
  // word can still be read once, as wifi, but the later change to 0 goes unnoticed.
  network().canSchedule = false;
  auto plugin = connection();
  host.call("Net1", "NetworkStatus", "getConnectionInfo");
  change(0);
  EXPECT_EQ(wordsFor("Net1"), std::vector<std::string>{"wifi"});
}

TEST(TVLReachabilityCallback, LogsWhenItsObjectIsGone) {
  auto center = std::make_shared<NotificationCenter>();
  SimReachability network(center);
  auto reachability = TVLReachability::reachabilityForInternetConnection(network, center);
  ASSERT_TRUE(reachability);
  ASSERT_TRUE(reachability->startNotifier());
  auto target = network.targets[0].lock();
  // Copied while the object lives and run after it is gone. The callback then has to notice the
  // loss and log it instead of using the dead object.
  auto callback = target->callback;
  LogCapture log;
  reachability.reset();
  EXPECT_FALSE(target->scheduled);
  callback();
  EXPECT_TRUE(log.contains("info was NULL in ReachabilityCallback"));

  // When the network yields no target, the factory returns null instead of an object that watches
  // nothing.
  network.canMakeTargets = false;
  EXPECT_FALSE(TVLReachability::reachabilityWithHostName(network, center, "example.org"));
}

}  // namespace
}  // namespace tvl::test
