/*
 * Covers the time between asking the location portal to start and getting its answer, when the
 * application may ask again or stop. The fake portal keeps each start's callback, and the test
 * calls answer when it chooses, so the overlap comes from the order of calls, without threads or
 * waiting. What reaches the application is collected by the recording delegate.
 */
#include <gtest/gtest.h>

#include "LinuxLocationManager.h"

namespace tvl {
namespace {

// Records each start; a test answers them as the portal would, the user having decided.
class FakeLocationPortal : public LocationPortal {
 public:
  struct Start {
    unsigned distanceMetres;
    bool exact;
    Started started;
  };

  bool available() const override { return true; }
  void start(unsigned distanceMetres, bool exact, Started started) override {
    starts.push_back(Start{distanceMetres, exact, std::move(started)});
  }
  void stop() override { running = false; }
  void setLocationHandler(std::function<void(const Location&)> handler) override {
    deliver = std::move(handler);
  }

  void answer(std::size_t index, bool running) {
    // Moved out before it is called, because the callback may start the portal again; that grows
    // the vector and could relocate the element being run.
    auto started = std::move(starts.at(index).started);
    ASSERT_TRUE(started) << "start " << index << " was answered already";
    // Set before the callback, so that a stop made from inside it is not overwritten.
    this->running = running;
    started(running);
  }

  std::vector<Start> starts;
  bool running = false;
  std::function<void(const Location&)> deliver;
};

class RecordingDelegate : public LocationManagerDelegate {
 public:
  void didUpdateToLocation(const Location& location) override { locations.push_back(location); }
  void didFailWithError(const LocationError& error) override { failures.push_back(error.code); }
  void didChangeAuthorizationStatus(AuthorizationStatus status) override {
    statuses.push_back(status);
  }

  std::vector<Location> locations;
  std::vector<int> failures;
  std::vector<AuthorizationStatus> statuses;
};

class LinuxLocationManagerTest : public testing::Test {
 protected:
  void SetUp() override { manager.setDelegate(delegate); }

  // What the geolocation service does for each request: stop, set, start.
  void request(LocationAccuracy accuracy, double metres) {
    manager.stopUpdatingLocation();
    manager.setDistanceFilter(metres);
    manager.setDesiredAccuracy(accuracy);
    manager.startUpdatingLocation();
  }

  std::shared_ptr<FakeLocationPortal> portal = std::make_shared<FakeLocationPortal>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  // Declared after the portal, since members are initialised in order and this one takes it.
  LinuxLocationManager manager{portal};
};

TEST_F(LinuxLocationManagerTest, ARequestMadeWhileAStartIsUnderWayRestartsTheMonitorWithIt) {
  request(LocationAccuracy::Best, 5);
  request(LocationAccuracy::ThreeKilometers, 10);
  // The second request must wait: only the first, exact start has reached the portal.
  ASSERT_EQ(portal->starts.size(), 1u);
  EXPECT_TRUE(portal->starts[0].exact);

  portal->answer(0, true);
  EXPECT_EQ(delegate->statuses,
            std::vector<AuthorizationStatus>{AuthorizationStatus::AuthorizedWhenInUse});
  // The answer triggers a second start with the latest values, 10 metres and not exact.
  ASSERT_EQ(portal->starts.size(), 2u);
  EXPECT_FALSE(portal->starts[1].exact);
  EXPECT_EQ(portal->starts[1].distanceMetres, 10u);
  portal->answer(1, true);
  Location here;
  here.latitude = 45.46;
  portal->deliver(here);
  ASSERT_EQ(delegate->locations.size(), 1u);
  EXPECT_EQ(delegate->locations[0].latitude, 45.46);
  EXPECT_TRUE(delegate->failures.empty());
}

TEST_F(LinuxLocationManagerTest, UpdatesStoppedWhileTheStartIsUnderWayLeaveNoMonitorRunning) {
  request(LocationAccuracy::Best, 5);
  manager.stopUpdatingLocation();
  portal->answer(0, true);
  // The answer set this to true, so false proves that the manager stopped the portal from within
  // the callback.
  EXPECT_FALSE(portal->running);
  EXPECT_EQ(portal->starts.size(), 1u);
  // A location that still arrives after the stop must not reach the application.
  portal->deliver(Location{});
  EXPECT_TRUE(delegate->locations.empty());
}

}  // namespace
}  // namespace tvl
