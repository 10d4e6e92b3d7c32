#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/LocationManager.h"
#include "plugins/geolocation/TVLLocationData.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

class RunLoop;

// Gives the page the device's position once or on every change, asks for permission when
// needed, and reports failures with the position-error codes (1 denied, 2 unavailable).
// `getLocation` works on the background queue; everything else, and every use of the location
// manager, on the main thread.
class TVLLocation : public TVLPlugin, public LocationManagerDelegate {
 public:
  TVLLocation();
  ~TVLLocation() override;

  void pluginInitialize() override;
  void onReset() override;

  void getLocation(const TVLInvokedUrlCommand& command);
  void addWatch(const TVLInvokedUrlCommand& command);
  void clearWatch(const TVLInvokedUrlCommand& command);
  void stopLocation(const TVLInvokedUrlCommand& command);

  bool isAuthorized() const;
  bool declares(const char* key) const;
  bool isUseUndeclared() const;
  bool isLocationServicesEnabled() const;
  void startLocation(bool enableHighAccuracy);
  void _stopLocation();
  void returnLocationInfo(const TVLLocationData::CallbackId& callbackId, bool keepCallback);
  void returnLocationError(unsigned errorCode, const std::optional<std::string>& message);

  // LocationManagerDelegate.
  void didUpdateToLocation(const Location& location) override;
  void didFailWithError(const LocationError& error) override;
  void didChangeAuthorizationStatus(AuthorizationStatus status) override;

  bool locationStarted() const { return __locationStarted; }
  bool highAccuracyEnabled() const { return __highAccuracyEnabled; }
  std::shared_ptr<TVLLocationData> locationData() const;

 private:
  std::shared_ptr<TVLLocationData> makeLocationData();
  // The answer for the latest position, or nothing without any location data.
  std::optional<TVLPluginResult> locationInfoResult(bool keepCallback) const;
  void getLocationInBackground(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate,
                               RunLoop& runLoop);

  std::shared_ptr<LocationManager> locationManager_;
  mutable std::mutex dataMutex_;
  std::shared_ptr<TVLLocationData> locationData_;
  std::atomic<bool> __locationStarted{false};
  std::atomic<bool> __highAccuracyEnabled{false};
};

}  // namespace tvl
