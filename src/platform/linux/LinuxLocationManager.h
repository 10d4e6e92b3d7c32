#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "LocationPortal.h"
#include "platform/LocationManager.h"

namespace tvl {

// Positions from the portal's location monitor. The portal asks the user when a monitor first
// starts: a start that succeeds counts as permission given, one that fails as refused. Without
// the portal, location services are off. Main thread only, but for the two questions the
// header allows from any thread.
class LinuxLocationManager : public LocationManager {
 public:
  explicit LinuxLocationManager(std::shared_ptr<LocationPortal> portal);
  ~LinuxLocationManager() override;
  LinuxLocationManager(const LinuxLocationManager&) = delete;
  LinuxLocationManager& operator=(const LinuxLocationManager&) = delete;

  bool locationServicesEnabled() const override;
  std::optional<AuthorizationStatus> authorizationStatus() const override { return status_.load(); }
  bool canRequestWhenInUseAuthorization() const override { return true; }
  bool canRequestAlwaysAuthorization() const override { return true; }
  void requestWhenInUseAuthorization() override { startMonitor(); }
  void requestAlwaysAuthorization() override { startMonitor(); }
  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;
  void stopUpdatingHeading() override {}
  void setDistanceFilter(double metres) override { distanceFilter_ = metres; }
  void setDesiredAccuracy(LocationAccuracy accuracy) override { accuracy_ = accuracy; }
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }

 private:
  void startMonitor();
  void stopMonitor();
  bool startedAsRequested() const;
  void onStarted(bool ok);
  void onLocation(const Location& location);
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<LocationPortal> portal_;
  std::atomic<AuthorizationStatus> status_{AuthorizationStatus::NotDetermined};
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double distanceFilter_ = 0;
  LocationAccuracy accuracy_ = LocationAccuracy::Best;
  bool wantsUpdates_ = false;
  bool monitoring_ = false;
  bool starting_ = false;
  // What the monitor was started with; a request that asks otherwise restarts it.
  double startedDistanceFilter_ = 0;
  LocationAccuracy startedAccuracy_ = LocationAccuracy::Best;
  // Cleared when the manager goes, so that a start answered later finds nobody.
  std::shared_ptr<LinuxLocationManager*> self_;
};

}  // namespace tvl
