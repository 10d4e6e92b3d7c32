/*
 * Runs the geolocation service against a simulated location manager. A test sends requests, hands
 * over a position or a failure itself and then reads the answers recorded for each callback id.
 * One-shot requests end with their first answer, while watches go on receiving until they are
 * cleared, and updates stop once neither is left. The accuracy of a request decides whether
 * running updates are restarted. The fixtures differ in the usage keys of the application's info,
 * which govern whether the user can be asked for permission.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/geolocation/TVLLocation.h"
#include "runtime/TVLNotifications.h"
#include "support/LogCapture.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

// Answers are compared as whole objects, so an additional or missing field fails the test. That is
// why kUnavailable, which has no message, is kept apart from failures that carry the manager's
// description.
const json kDisabled = {{"code", 1}, {"message", "Location services are disabled."}};
const json kUnavailable = {{"code", 2}};

// Gives every field a different value, so that swapped fields show up in the comparison. The
// quarter second in the timestamp has an exact binary form, which lets its conversion to
// milliseconds be compared for equality.
Location here(double latitude = 45.46) {
  Location location;
  location.latitude = latitude;
  location.longitude = 9.19;
  location.altitude = 120;
  location.horizontalAccuracy = 5;
  location.verticalAccuracy = 3;
  location.course = -1;
  location.speed = 1.5;
  location.timestamp = 1700000000.25;
  return location;
}

class TVLLocationTest : public ::testing::Test {
 protected:
  // Supplies the when-in-use key by default; derived fixtures pass other info to change how
  // permission is handled.
  explicit TVLLocationTest(json info = {{"NSLocationWhenInUseUsageDescription", "to show you"}})
      : host({.features = {{"Geolocation", "TVLLocation"}}, .info = info.dump()}) {}

  SimLocationManager& manager() { return *host.sim->locationManager; }
  std::shared_ptr<TVLLocation> plugin() { return host.plugin<TVLLocation>("Geolocation"); }
  void getLocation(const std::string& callbackId, bool high = false) {
    host.call(callbackId, "Geolocation", "getLocation", json::array({high}));
  }
  // watchId is the page's own name for the watch and the handle for clearing it. It is separate
  // from callbackId, which says where the positions go.
  void addWatch(const std::string& callbackId, const std::string& watchId, bool high = false) {
    host.call(callbackId, "Geolocation", "addWatch", json::array({watchId, high}));
  }
  void clearWatch(const std::string& watchId) {
    host.call("Clear", "Geolocation", "clearWatch", json::array({watchId}));
  }
  // Settles the host after handing over the position, so the answers can be read as soon as this
  // returns.
  void deliver(const Location& location = here()) {
    manager().deliver(location);
    host.settle();
  }
  // The description is what the page receives, while the third text, the reason, is looked for in
  // the log.
  void fail(int code, const std::string& description = "it failed") {
    manager().fail({code, description, "a reason"});
    host.settle();
  }
  std::vector<SimHost::Answer> answers(const std::string& callbackId) {
    return host.answersFor(callbackId);
  }

  SimHost host;
};

TEST_F(TVLLocationTest, AnswersAOneShotRequestWithTheNextPositionAndThenStops) {
  getLocation("Geo1", true);
  EXPECT_TRUE(manager().updating);
  // High accuracy goes with a distance filter of 5 and Best; the low accuracy used in the next
  // test goes with 10 and ThreeKilometers.
  EXPECT_EQ(manager().distanceFilter, 5);
  EXPECT_EQ(manager().desiredAccuracy, LocationAccuracy::Best);
  EXPECT_TRUE(answers("Geo1").empty());

  deliver();
  auto got = answers("Geo1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, TVLResultStatus_OK);
  EXPECT_FALSE(got[0].keepCallback);
  // The timestamp changes from seconds to milliseconds: 1700000000.25 becomes 1700000000250. A
  // course of -1 is passed on unchanged as the heading.
  EXPECT_EQ(got[0].message, (json{{"latitude", 45.46}, {"longitude", 9.19}, {"altitude", 120.0},
                                  {"accuracy", 5.0}, {"altitudeAccuracy", 3.0}, {"heading", -1.0},
                                  {"velocity", 1.5}, {"timestamp", 1700000000250.0}}));
  // No request and no watch is left after this answer, so updates must have stopped.
  EXPECT_FALSE(manager().updating);
  EXPECT_FALSE(plugin()->locationStarted());
}

TEST_F(TVLLocationTest, ASecondRequestWithTheRunningAccuracyIsAnsweredAtOnce) {
  getLocation("Geo1");
  EXPECT_EQ(manager().distanceFilter, 10);
  EXPECT_EQ(manager().desiredAccuracy, LocationAccuracy::ThreeKilometers);
  // Updates already run with this accuracy, so the request is refused with code 2 instead of
  // joining the wait. The counts after the delivery confirm it: the position answers Geo1, and
  // Geo2 stays at its one error.
  getLocation("Geo2");
  ASSERT_EQ(answers("Geo2").size(), 1u);
  EXPECT_EQ(answers("Geo2")[0].status, TVLResultStatus_Error);
  EXPECT_EQ(answers("Geo2")[0].message, kUnavailable);
  EXPECT_TRUE(answers("Geo1").empty());
  deliver();
  EXPECT_EQ(answers("Geo1").size(), 1u);
  EXPECT_EQ(answers("Geo2").size(), 1u);
}

TEST_F(TVLLocationTest, ARequestWithAnotherAccuracyRestartsUpdatesAndWaitsWithTheOthers) {
  getLocation("Geo1", false);
  // Read before the second request, so the test depends on the difference and not on how many
  // starts came earlier.
  int starts = manager().starts;
  getLocation("Geo2", true);
  EXPECT_EQ(manager().starts, starts + 1);
  EXPECT_EQ(manager().desiredAccuracy, LocationAccuracy::Best);
  EXPECT_TRUE(answers("Geo2").empty());
  deliver();
  EXPECT_EQ(answers("Geo1").size(), 1u);
  EXPECT_EQ(answers("Geo2").size(), 1u);
  EXPECT_EQ(answers("Geo2")[0].status, TVLResultStatus_OK);
}

// The desktop's location portal reads the accuracy and the distance only when its monitor
// starts, so both must be set before every start.
TEST_F(TVLLocationTest, UpdatesStartWithTheAccuracyAndDistanceOfTheRequest) {
  // Neighbouring steps differ in accuracy, so each request forces a restart. A repeated accuracy
  // would be refused at once and start nothing.
  struct Step {
    bool high;
    LocationAccuracy accuracy;
    double distanceFilter;
  } steps[] = {{true, LocationAccuracy::Best, 5},
               {false, LocationAccuracy::ThreeKilometers, 10},
               {true, LocationAccuracy::Best, 5}};
  for (const auto& step : steps) {
    int starts = manager().starts;
    getLocation("Geo", step.high);
    EXPECT_EQ(manager().starts, starts + 1) << step.high;
    // Compares the values recorded at the moment of the start; the current ones would look right
    // even if they had been set too late.
    EXPECT_EQ(manager().desiredAccuracyAtStart, step.accuracy) << step.high;
    EXPECT_EQ(manager().distanceFilterAtStart, step.distanceFilter) << step.high;
  }
  // The last step left updates at high accuracy, so this low accuracy watch restarts them as well.
  addWatch("W", "w", false);
  EXPECT_EQ(manager().desiredAccuracyAtStart, LocationAccuracy::ThreeKilometers);
}

TEST_F(TVLLocationTest, WatchesReceiveEveryPositionUntilCleared) {
  addWatch("W1", "a");
  deliver(here(1));
  deliver(here(2));
  auto got = answers("W1");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].keepCallback);
  EXPECT_EQ(got[1].message["latitude"], 2.0);
  EXPECT_TRUE(manager().updating);

  addWatch("W2", "a");  // same identifier: the new callback takes over
  deliver();
  // The replaced callback stays at its two earlier answers, and only the new one gets the third
  // position.
  EXPECT_EQ(answers("W1").size(), 2u);
  EXPECT_EQ(answers("W2").size(), 1u);

  // An unknown identifier must leave the existing watch running. Clearing the last real one stops
  // the updates, and clearWatch itself answers nothing.
  clearWatch("unknown");
  EXPECT_TRUE(manager().updating);
  clearWatch("a");
  EXPECT_FALSE(manager().updating);
  EXPECT_TRUE(answers("Clear").empty());
}

TEST_F(TVLLocationTest, ServicesOffAnswersOnlyTheAskingCallbackAndKeepsTheWatch) {
  manager().setServicesEnabled(false);
  getLocation("Geo1");
  addWatch("W1", "a");
  ASSERT_EQ(answers("Geo1").size(), 1u);
  EXPECT_EQ(answers("Geo1")[0].message, kDisabled);
  EXPECT_FALSE(answers("Geo1")[0].keepCallback);
  // The watch receives the error but stays registered, unlike the one-shot request, which is
  // finished by it.
  EXPECT_EQ(answers("W1").size(), 1u);
  EXPECT_EQ(answers("W1")[0].message, kDisabled);
  EXPECT_FALSE(manager().updating);

  manager().setServicesEnabled(true);
  // Turning services back on starts nothing by itself here; this new request does. The position
  // then reaches the old watch too, bringing W1 to two answers: the error and the position.
  getLocation("Geo2");
  deliver();
  EXPECT_EQ(answers("W1").size(), 2u);
  EXPECT_EQ(answers("Geo2").size(), 1u);
}

TEST_F(TVLLocationTest, FailuresReachEveryWaitingCallbackAndEveryWatch) {
  struct Case {
    int managerCode;
    int pageCode;
    bool keepsRunning;
  };
  // Manager code 0 reaches the page as 2 and leaves updates running. Code 1 stays 1 and code 5
  // becomes 2, and both of these stop the updates.
  for (auto [managerCode, pageCode, keepsRunning] :
       {Case{0, 2, true}, Case{1, 1, false}, Case{5, 2, false}}) {
    std::string n = std::to_string(managerCode);
    addWatch("W" + n, "w" + n);
    getLocation("Geo" + n, true);  // another accuracy than the watch: it waits
    // Has to exist before the failure is raised, because it is raised on the next line and its log
    // entry is checked right after.
    LogCapture log;
    fail(managerCode, "failure " + n);
    EXPECT_TRUE(log.contains("locationManager::didFailWithError a reason"));
    json expected = {{"code", pageCode}, {"message", "failure " + n}};
    for (const auto& id : {"W" + n, "Geo" + n}) {
      auto got = answers(id);
      ASSERT_EQ(got.size(), 1u) << id;
      EXPECT_EQ(got[0].status, TVLResultStatus_Error);
      EXPECT_EQ(got[0].message, expected) << id;
    }
    EXPECT_EQ(plugin()->locationStarted(), keepsRunning) << managerCode;
    // Removes this round's watch, so the next round starts without it and the last failure below
    // finds nobody waiting.
    clearWatch("w" + n);
  }
  // Without running updates a failure answers nobody.
  int before = static_cast<int>(host.answers().size());
  fail(5);
  EXPECT_EQ(static_cast<int>(host.answers().size()), before);
}

TEST_F(TVLLocationTest, RestrictedAndDeniedAnswerWithCode1) {
  manager().setStatus(AuthorizationStatus::Restricted);
  getLocation("Geo1");
  // Both states give code 1, but only the restricted one comes with an explanation; a denial has
  // an empty message.
  EXPECT_EQ(answers("Geo1").at(0).message,
            (json{{"code", 1}, {"message", "Application's use of location services is restricted."}}));
  manager().setStatus(AuthorizationStatus::Denied);
  addWatch("W1", "a");
  EXPECT_EQ(answers("W1").at(0).message, (json{{"code", 1}, {"message", ""}}));
  EXPECT_FALSE(manager().updating);
}

TEST_F(TVLLocationTest, AsksForPermissionAndStartsOnceGranted) {
  manager().setStatus(AuthorizationStatus::NotDetermined);
  getLocation("Geo1", true);
  EXPECT_EQ(manager().prompts, std::vector<std::string>{"whenInUse"});
  EXPECT_FALSE(manager().updating);
  // The accuracy asked for must be remembered while the prompt is open, since updates start only
  // after the grant and then have to use Best.
  EXPECT_TRUE(plugin()->highAccuracyEnabled());
  manager().answerPrompt(AuthorizationStatus::AuthorizedWhenInUse);
  host.settle();
  EXPECT_TRUE(manager().updating);
  EXPECT_EQ(manager().desiredAccuracy, LocationAccuracy::Best);
  deliver();
  EXPECT_EQ(answers("Geo1").at(0).status, TVLResultStatus_OK);
}

TEST_F(TVLLocationTest, ARefusedPromptAnswersTheWaitingRequest) {
  manager().setStatus(AuthorizationStatus::NotDetermined);
  getLocation("Geo1");
  // The request is still waiting when the prompt is refused, so it must get the same answer as a
  // request made after a denial.
  manager().answerPrompt(AuthorizationStatus::Denied);
  host.settle();
  EXPECT_EQ(answers("Geo1").at(0).message, (json{{"code", 1}, {"message", ""}}));
}

class TVLLocationAlwaysTest : public TVLLocationTest {
 protected:
  // Replaces the default info, so the always key stands alone and the when-in-use key cannot be
  // chosen.
  TVLLocationAlwaysTest() : TVLLocationTest({{"NSLocationAlwaysUsageDescription", "always"}}) {}
};

TEST_F(TVLLocationAlwaysTest, AsksForPermissionAlwaysWithOnlyThatKey) {
  manager().setStatus(AuthorizationStatus::NotDetermined);
  getLocation("Geo1");
  EXPECT_EQ(manager().prompts, std::vector<std::string>{"always"});
}

class TVLLocationWithoutKeysTest : public TVLLocationTest {
 protected:
  // Passes an empty object explicitly, because leaving the argument out would bring in the default
  // when-in-use key.
  TVLLocationWithoutKeysTest() : TVLLocationTest(json::object()) {}
};

// Nobody can be asked, so every request is refused at once with the key to add, whether or
// not the desktop offers location at all.
TEST_F(TVLLocationWithoutKeysTest, RefusesEveryRequestWithCode1NamingTheKey) {
  const json refusal{{"code", 1},
                     {"message", "Info.json has no NSLocationWhenInUseUsageDescription (or "
                                 "NSLocationAlwaysUsageDescription) key, the reason given to the "
                                 "user for the location; without it nobody is asked"}};
  manager().setStatus(AuthorizationStatus::NotDetermined);
  LogCapture log;
  getLocation("Geo1");
  addWatch("W1", "a");
  // With services off as well, Geo2 must still get the refusal that names the key and not the
  // disabled message, so the missing key takes precedence.
  manager().setServicesEnabled(false);
  getLocation("Geo2");
  host.settle();
  for (const char* callbackId : {"Geo1", "W1", "Geo2"}) {
    auto got = answers(callbackId);
    ASSERT_EQ(got.size(), 1u) << callbackId;
    EXPECT_EQ(got[0].status, TVLResultStatus_Error);
    EXPECT_EQ(got[0].message, refusal) << callbackId;
  }
  EXPECT_GT(log.count("[Warning] Info.json has no NSLocationWhenInUseUsageDescription"), 0);
  EXPECT_TRUE(manager().prompts.empty());
  EXPECT_FALSE(manager().updating);
}

TEST_F(TVLLocationWithoutKeysTest, AnAlreadyAuthorizedManagerNeedsNoKey) {
  // A key matters only for asking the user. Here the status is left as the manager starts with it,
  // nobody has to be asked and the position arrives.
  getLocation("Geo1");
  deliver();
  EXPECT_EQ(answers("Geo1").at(0).status, TVLResultStatus_OK);
}

TEST_F(TVLLocationTest, APositionThatIsNotFiniteAnswersCode2) {
  addWatch("W1", "a");
  Location broken = here();
  // JSON has no form for NaN. One such field, here the altitude, turns the whole position into an
  // error although latitude and longitude are fine.
  broken.altitude = std::numeric_limits<double>::quiet_NaN();
  deliver(broken);
  EXPECT_EQ(answers("W1").at(0).status, TVLResultStatus_Error);
  EXPECT_EQ(answers("W1").at(0).message, kUnavailable);
}

TEST_F(TVLLocationTest, ResetStopsUpdatesButKeepsWatches) {
  addWatch("W1", "a");
  host.sim->platform.notificationCenter->post(TVLPluginResetNotification,
                                              host.sim->webView().get());
  EXPECT_FALSE(manager().updating);
  EXPECT_EQ(manager().headingStops, 1);
  // The watch survived the reset but restarted nothing. It takes this new request to get updates
  // running, and the next position then reaches both callbacks.
  getLocation("Geo1");
  EXPECT_TRUE(manager().updating);
  deliver();
  EXPECT_EQ(answers("W1").size(), 1u);
  EXPECT_EQ(answers("Geo1").size(), 1u);

  // Stops updates even though the watch W1 is still registered, and sends no answer of its own.
  host.call("Stop", "Geolocation", "stopLocation");
  EXPECT_FALSE(manager().updating);
  EXPECT_TRUE(answers("Stop").empty());
}

TEST_F(TVLLocationTest, PositionsBeforeAnyRequestAreDroppedAndTeardownLeavesTheManager) {
  auto location = plugin();
  EXPECT_TRUE(manager().hasDelegate());
  deliver();
  EXPECT_FALSE(location->locationData());
  // Gives up the test's own reference first; otherwise the service would outlive the controller
  // and could still be the manager's delegate at the last check.
  location.reset();
  host.controller.reset();
  EXPECT_FALSE(manager().hasDelegate());
}

}  // namespace
}  // namespace tvl::test
