#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "platform/LocationManager.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/LinuxDesktopPortal.h"

namespace tvl {

// Positions from the portal's location monitor (GeoClue behind it). The portal asks the user
// when a monitor first starts: a start that succeeds counts as permission given, one that fails
// as refused. Without the portal, location services are off. Main thread only, but for the two
// questions the header allows from any thread.
class LinuxLocationManager : public LocationManager {
 public:
  explicit LinuxLocationManager(std::shared_ptr<LinuxDesktopPortal> portal);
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
  static void started(GObject* source, GAsyncResult* result, gpointer data);
  void startMonitor();
  void stopMonitor();
  void onStarted(bool ok, GError* error);
  void onLocation(double latitude, double longitude, double altitude, double accuracy,
                  double speed, double heading, gint64 seconds, gint64 microseconds);
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<LinuxDesktopPortal> portal_;
  std::atomic<AuthorizationStatus> status_{AuthorizationStatus::NotDetermined};
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double distanceFilter_ = 0;
  LocationAccuracy accuracy_ = LocationAccuracy::Best;
  bool wantsUpdates_ = false;
  bool monitoring_ = false;
  bool starting_ = false;
  GObjectPtr<GCancellable> cancellable_;
  SignalConnection updates_;
  // Cleared when the manager goes, so that a start answered later finds nobody.
  std::shared_ptr<LinuxLocationManager*> self_;
};

}  // namespace tvl
