#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tvl {

// The user's decision about the application's use of location; numbers as the page's rules
// use them.
enum class AuthorizationStatus : int {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};

enum class LocationAccuracy { Best, ThreeKilometers };

// One position fix; negative accuracies, course or speed mean "not known".
struct Location {
  double latitude = 0;
  double longitude = 0;
  double altitude = 0;
  double horizontalAccuracy = 0;
  double verticalAccuracy = 0;
  double course = -1;
  double speed = -1;
  double timestamp = 0;  // seconds since 1970
};

// Code 0: the position is unknown for the moment; 1: denied; other codes: other failures.
struct LocationError {
  int code = 0;
  std::string localizedDescription;
  std::string localizedFailureReason;
};

// Receives the manager's events, on the main thread.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateToLocation(const Location& location) = 0;
  virtual void didFailWithError(const LocationError& error) = 0;
  virtual void didChangeAuthorizationStatus(AuthorizationStatus status) = 0;
};

// The system's source of positions. `locationServicesEnabled` and `authorizationStatus` may be
// asked from any thread; everything else is main thread only.
class LocationManager {
 public:
  virtual ~LocationManager() = default;

  virtual bool locationServicesEnabled() const = 0;
  // Nothing when the system does not report a status.
  virtual std::optional<AuthorizationStatus> authorizationStatus() const = 0;
  // Whether the system can ask the user for each kind of permission.
  virtual bool canRequestWhenInUseAuthorization() const = 0;
  virtual bool canRequestAlwaysAuthorization() const = 0;
  // The answer arrives as an authorization change.
  virtual void requestWhenInUseAuthorization() = 0;
  virtual void requestAlwaysAuthorization() = 0;
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;
  virtual void stopUpdatingHeading() = 0;
  virtual void setDistanceFilter(double metres) = 0;
  virtual void setDesiredAccuracy(LocationAccuracy accuracy) = 0;
  // Held weakly; an empty pointer clears it.
  virtual void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) = 0;
};

}  // namespace tvl
