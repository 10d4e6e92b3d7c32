#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocationManager.h"

namespace tvl {

// Positions, failures and permission answers that a test plays; records what was asked.
class SimLocationManager : public LocationManager {
 public:
  bool locationServicesEnabled() const override;
  std::optional<AuthorizationStatus> authorizationStatus() const override;
  bool canRequestWhenInUseAuthorization() const override { return offersWhenInUse; }
  bool canRequestAlwaysAuthorization() const override { return offersAlways; }
  void requestWhenInUseAuthorization() override { prompts.push_back("whenInUse"); }
  void requestAlwaysAuthorization() override { prompts.push_back("always"); }
  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;
  void stopUpdatingHeading() override { ++headingStops; }
  void setDistanceFilter(double metres) override { distanceFilter = metres; }
  void setDesiredAccuracy(LocationAccuracy accuracy) override { desiredAccuracy = accuracy; }
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }

  // The system's side.
  void setServicesEnabled(bool enabled);
  void setStatus(std::optional<AuthorizationStatus> status);
  // Sets the status and tells the delegate, as a user's answer to a prompt does.
  void answerPrompt(AuthorizationStatus status);
  void deliver(const Location& location);
  void fail(const LocationError& error);
  bool hasDelegate() const { return !delegate_.expired(); }

  bool offersWhenInUse = true;
  bool offersAlways = true;
  bool updating = false;
  int starts = 0;
  int stops = 0;
  int headingStops = 0;
  double distanceFilter = 0;
  std::optional<LocationAccuracy> desiredAccuracy;
  // What the latest start ran with: a real manager may read both only when it starts.
  double distanceFilterAtStart = 0;
  std::optional<LocationAccuracy> desiredAccuracyAtStart;
  std::vector<std::string> prompts;

 private:
  mutable std::mutex mutex_;
  bool servicesEnabled_ = true;
  std::optional<AuthorizationStatus> status_ = AuthorizationStatus::AuthorizedWhenInUse;
  std::weak_ptr<LocationManagerDelegate> delegate_;
};

}  // namespace tvl
