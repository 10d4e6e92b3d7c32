/*
 * Turns one-shot position requests and standing watches into calls on one location manager and
 * routes the manager's events back to the waiting callbacks. A one-shot request is checked on a
 * background queue, adds its callback under the data lock and posts the start to the run loop; a
 * watch registers and starts directly on the main thread. startLocation either asks for
 * permission, leaving the start to the authorization change, or configures and starts the manager.
 * An update answers the one-shots once and the watches repeatedly, and stops the manager when
 * there are no watches.
 */
#include "plugins/geolocation/TVLLocation.h"

#include <cmath>

#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLLocation)

namespace {

constexpr unsigned kPermissionDenied = 1;
constexpr const char* kWhenInUseKey = "NSLocationWhenInUseUsageDescription";
constexpr const char* kAlwaysKey = "NSLocationAlwaysUsageDescription";
constexpr const char* kUndeclaredUse =
    "Info.json has no NSLocationWhenInUseUsageDescription (or NSLocationAlwaysUsageDescription) "
    "key, the reason given to the user for the location; without it nobody is asked";
constexpr unsigned kPositionUnavailable = 2;

// A number's truth, or a text's as the system reads it ("true", "YES", "1").
bool boolValue(const json& value) {
  // Only the first character after leading blanks decides for a text, so "  Yes" is true and "no"
  // is false. Null, arrays and objects are false.
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  auto first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return false;
  return std::string("YyTt123456789").find(text[first]) != std::string::npos;
}

// A number is turned into its JSON text, so 7 and "7" name the same watch in addWatch and
// clearWatch.
std::string textOf(const TVLArgument& value) {
  if (auto text = value.string()) return std::string(*text);
  return value.value().dump();
}

json positionRecord(const Location& location) {
  return json{{"latitude", location.latitude},
              {"longitude", location.longitude},
              {"altitude", location.altitude},
              {"accuracy", location.horizontalAccuracy},
              {"altitudeAccuracy", location.verticalAccuracy},
              {"heading", location.course},
              {"velocity", location.speed},
              {"timestamp", location.timestamp * 1000}};
}

// JSON has no notation for NaN or infinity, so such a position is not sent as a record. The time
// is tested after scaling, since the product is what the record holds.
bool isFinite(const Location& l) {
  for (double value : {l.latitude, l.longitude, l.altitude, l.horizontalAccuracy,
                       l.verticalAccuracy, l.course, l.speed, l.timestamp * 1000})
    if (!std::isfinite(value)) return false;
  return true;
}

TVLPluginResult errorResult(unsigned code, const std::optional<std::string>& message) {
  return TVLPluginResult::resultWithStatusMessageAsDictionary(
      TVLResultStatus_Error, json{{"code", code}, {"message", message.value_or("")}});
}

// The answer to a request that nobody may be asked about, logged for the developer.
TVLPluginResult undeclaredUse() {
  TVLLog("[Warning] {}.", kUndeclaredUse);
  return errorResult(kPermissionDenied, kUndeclaredUse);
}

}  // namespace

TVLLocation::TVLLocation() {
  defineActions<TVLLocation>({{"getLocation:", &TVLLocation::getLocation},
                              {"addWatch:", &TVLLocation::addWatch},
                              {"clearWatch:", &TVLLocation::clearWatch},
                              {"stopLocation:", &TVLLocation::stopLocation}});
}

TVLLocation::~TVLLocation() {
  // The manager belongs to the platform and may outlive the plugin, so it is detached before the
  // plugin goes.
  if (locationManager_) locationManager_->setDelegate({});
}

// The delegate is set here rather than in the constructor because shared_from_this needs an object
// already owned by a shared_ptr.
void TVLLocation::pluginInitialize() {
  locationManager_ = platform().locationManager;
  if (locationManager_)
    locationManager_->setDelegate(
        std::dynamic_pointer_cast<LocationManagerDelegate>(shared_from_this()));
  __locationStarted = false;
  __highAccuracyEnabled = false;
  std::lock_guard lock(dataMutex_);
  locationData_.reset();
}

std::shared_ptr<TVLLocationData> TVLLocation::locationData() const {
  std::lock_guard lock(dataMutex_);
  return locationData_;
}

// Test and creation share one lock, so a background request and a watch on the main thread that
// arrive together get the same object. The returned pointer keeps that object alive even if the
// member is reset.
std::shared_ptr<TVLLocationData> TVLLocation::makeLocationData() {
  std::lock_guard lock(dataMutex_);
  if (!locationData_) locationData_ = std::make_shared<TVLLocationData>();
  return locationData_;
}

bool TVLLocation::isLocationServicesEnabled() const {
  return locationManager_ && locationManager_->locationServicesEnabled();
}

bool TVLLocation::isAuthorized() const {
  auto status = locationManager_ ? locationManager_->authorizationStatus() : std::nullopt;
  // An unknown status counts as authorized, and so does an undecided one: startLocation must get
  // past this check to be able to ask the user.
  if (!status) return true;
  switch (*status) {
    case AuthorizationStatus::NotDetermined:
    case AuthorizationStatus::AuthorizedAlways:
      return true;
    case AuthorizationStatus::AuthorizedWhenInUse:
      return locationManager_->canRequestWhenInUseAuthorization();
    default:
      return false;
  }
}

void TVLLocation::startLocation(bool enableHighAccuracy) {
  TVL_ASSERT_MAIN_THREAD();
  if (!isLocationServicesEnabled()) {
    returnLocationError(kPermissionDenied, "Location services are not enabled.");
    return;
  }
  auto status = locationManager_->authorizationStatus();
  if (!isAuthorized()) {
    std::optional<std::string> message;
    // Other refusals leave the message unset, which errorResult turns into an empty text beside
    // code 1.
    if (status == AuthorizationStatus::Restricted)
      message = "Application's use of location services is restricted.";
    returnLocationError(kPermissionDenied, message);
    return;
  }
  // An empty status does not equal NotDetermined, so a manager that reports none skips the
  // question and starts at once. The branch returns with __locationStarted still false, which is
  // what lets didChangeAuthorizationStatus perform the start.
  if (status == AuthorizationStatus::NotDetermined &&
      (locationManager_->canRequestAlwaysAuthorization() ||
       locationManager_->canRequestWhenInUseAuthorization())) {
    // Updates start from the authorization change once the user has answered.
    __highAccuracyEnabled = enableHighAccuracy;
    // When both keys are declared, the narrower when-in-use permission is the one requested.
    if (declares(kWhenInUseKey)) {
      locationManager_->requestWhenInUseAuthorization();
    } else if (declares(kAlwaysKey)) {
      locationManager_->requestAlwaysAuthorization();
    } else {
      TVLLog("[Warning] {}.", kUndeclaredUse);
      returnLocationError(kPermissionDenied, kUndeclaredUse);
    }
    return;
  }
  // Set before the start: a manager may read them only when updates start, as the desktop's
  // location portal does.
  locationManager_->stopUpdatingLocation();
  locationManager_->setDistanceFilter(enableHighAccuracy ? 5 : 10);
  locationManager_->setDesiredAccuracy(enableHighAccuracy ? LocationAccuracy::Best
                                                          : LocationAccuracy::ThreeKilometers);
  locationManager_->startUpdatingLocation();
  __locationStarted = true;
  __highAccuracyEnabled = enableHighAccuracy;
}

bool TVLLocation::declares(const char* key) const {
  const Bundle* bundle = platform().bundle.get();
  // Any value except null counts as declared, even an empty text; without a bundle nothing is
  // declared.
  return bundle && !bundle->objectForInfoDictionaryKey(key).is_null();
}

// Only a user who is asked can give the location, and nobody is asked without a reason.
bool TVLLocation::isUseUndeclared() const {
  return locationManager_ &&
         locationManager_->authorizationStatus() == AuthorizationStatus::NotDetermined &&
         !declares(kWhenInUseKey) && !declares(kAlwaysKey);
}

void TVLLocation::_stopLocation() {
  TVL_ASSERT_MAIN_THREAD();
  if (!__locationStarted || !isLocationServicesEnabled()) return;
  locationManager_->stopUpdatingLocation();
  // Clearing the flag makes the next request start the manager again instead of being answered
  // from the last stored position.
  __locationStarted = false;
  __highAccuracyEnabled = false;
}

void TVLLocation::getLocation(const TVLInvokedUrlCommand& command) {
  // The delegate and the loop are taken here, on the main thread, so that the worker never
  // reads the plugin's references while the host may be disposing it.
  auto self = std::static_pointer_cast<TVLLocation>(shared_from_this());
  auto delegate = commandDelegate();
  auto runLoop = platform().runLoop;
  if (!delegate || !runLoop) return;
  // The strong reference keeps the plugin alive until the background work is done.
  delegate->runInBackground([self, delegate, runLoop, command] {
    self->getLocationInBackground(command, *delegate, *runLoop);
  });
}

void TVLLocation::getLocationInBackground(const TVLInvokedUrlCommand& command,
                                          TVLCommandDelegate& delegate, RunLoop& runLoop) {
  bool high = boolValue(command.argumentAtIndex(0).value());
  if (isUseUndeclared()) {
    delegate.sendPluginResult(undeclaredUse(), command.callbackId());
    return;
  }
  if (!isLocationServicesEnabled()) {
    delegate.sendPluginResult(errorResult(kPermissionDenied, "Location services are disabled."),
                              command.callbackId());
    return;
  }
  auto data = makeLocationData();
  // With updates already running at the wanted accuracy, the stored position is sent at once, or
  // the unavailable error if none has arrived yet. A different accuracy goes on to startLocation,
  // which stops and reconfigures the manager.
  if (__locationStarted && __highAccuracyEnabled == high) {
    if (auto result = locationInfoResult(false))
      delegate.sendPluginResult(*result, command.callbackId());
    return;
  }
  {
    // The callback is queued before the start is posted, because a start that fails reports to the
    // callbacks it finds in the list.
    std::lock_guard lock(data->lock);
    data->locationCallbacks.push_back(command.callbackId());
  }
  // The location manager is used on the main thread only.
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  // The posted task holds a weak reference, so a start still waiting in the loop does nothing once
  // the plugin is gone.
  runLoop.post([weak, high] {
    if (auto self = weak.lock()) static_cast<TVLLocation&>(*self).startLocation(high);
  });
}

void TVLLocation::addWatch(const TVLInvokedUrlCommand& command) {
  TVL_ASSERT_MAIN_THREAD();
  std::string watchId = textOf(command.argumentAtIndex(0));
  bool high = boolValue(command.argumentAtIndex(1).value());
  // Registered before the start so that errors raised inside startLocation reach this watch too.
  // Reusing an identifier replaces the earlier callback.
  makeLocationData()->watchCallbacks[watchId] = command.callbackId();
  if (isUseUndeclared()) {
    sendPluginResult(undeclaredUse(), command.callbackId());
    return;
  }
  if (!isLocationServicesEnabled()) {
    sendPluginResult(errorResult(kPermissionDenied, "Location services are disabled."),
                     command.callbackId());
    return;
  }
  if (!(__locationStarted && __highAccuracyEnabled == high)) startLocation(high);
}

void TVLLocation::clearWatch(const TVLInvokedUrlCommand& command) {
  TVL_ASSERT_MAIN_THREAD();
  auto data = locationData();
  if (!data) return;
  std::string watchId = textOf(command.argumentAtIndex(0));
  // An unknown identifier returns here, so it cannot stop updates that were started for a one-shot
  // request.
  if (data->watchCallbacks.erase(watchId) == 0) return;
  if (data->watchCallbacks.empty()) _stopLocation();
}

void TVLLocation::stopLocation(const TVLInvokedUrlCommand&) { _stopLocation(); }

std::optional<TVLPluginResult> TVLLocation::locationInfoResult(bool keepCallback) const {
  auto data = locationData();
  if (!data) return std::nullopt;
  std::optional<Location> location;
  {
    // The position is copied under the lock and the record built afterwards, so an update on the
    // main thread is not held up by the formatting.
    std::lock_guard lock(data->lock);
    location = data->locationInfo;
  }
  if (!location || !isFinite(*location))
    return TVLPluginResult::resultWithStatusMessageToErrorObject(TVLResultStatus_Error,
                                                                 kPositionUnavailable);
  auto result = TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK,
                                                                     positionRecord(*location));
  result.setKeepCallbackAsBool(keepCallback);
  return result;
}

void TVLLocation::returnLocationInfo(const TVLLocationData::CallbackId& callbackId,
                                     bool keepCallback) {
  if (auto result = locationInfoResult(keepCallback)) sendPluginResult(*result, callbackId);
}

void TVLLocation::returnLocationError(unsigned errorCode,
                                      const std::optional<std::string>& message) {
  auto result = errorResult(errorCode, message);
  auto data = locationData();
  if (!data) return;
  std::vector<TVLLocationData::CallbackId> waiting;
  {
    std::lock_guard lock(data->lock);
    // Swapping empties the shared list in one step: each waiting callback is answered once, and a
    // request added during the sending waits for the next event. Watches are told as well but stay
    // registered.
    waiting.swap(data->locationCallbacks);
  }
  for (const auto& callbackId : waiting) sendPluginResult(result, callbackId);
  for (const auto& [watchId, callbackId] : data->watchCallbacks)
    sendPluginResult(result, callbackId);
}

void TVLLocation::didUpdateToLocation(const Location& location) {
  TVL_ASSERT_MAIN_THREAD();
  auto data = locationData();
  std::vector<TVLLocationData::CallbackId> waiting;
  if (data) {
    std::lock_guard lock(data->lock);
    // Stored before anyone is answered, because returnLocationInfo reads the position back from
    // the shared data.
    data->locationInfo = location;
    waiting.swap(data->locationCallbacks);
  }
  // One-shot callbacks are released after this answer, while watches keep theirs for the next
  // update. Two one-shots and no watch are both served by a single update, after which the manager
  // stops.
  for (const auto& callbackId : waiting) returnLocationInfo(callbackId, false);
  if (data && !data->watchCallbacks.empty()) {
    for (const auto& [watchId, callbackId] : data->watchCallbacks)
      returnLocationInfo(callbackId, true);
  } else {
    _stopLocation();
  }
}

void TVLLocation::didFailWithError(const LocationError& error) {
  TVL_ASSERT_MAIN_THREAD();
  TVLLog("locationManager::didFailWithError {}", error.localizedFailureReason);
  // Failures are passed to the page only while updates are running. Code 1 is reported as denied
  // and other codes, 0 included, as unavailable.
  if (locationData() && __locationStarted)
    returnLocationError(error.code == 1 ? kPermissionDenied : kPositionUnavailable,
                        error.localizedDescription);
  // Code 0: the position is unknown for now, and the manager keeps trying.
  if (error.code != 0 && locationManager_) {
    // The manager is stopped directly because _stopLocation returns early when location services
    // are off. The accuracy flag keeps its value, so a later authorization change restarts at the
    // same accuracy.
    locationManager_->stopUpdatingLocation();
    __locationStarted = false;
  }
}

void TVLLocation::didChangeAuthorizationStatus(AuthorizationStatus) {
  TVL_ASSERT_MAIN_THREAD();
  // The new status is not read from the argument: startLocation asks the manager again, so a grant
  // starts updates and a refusal sends the denied error to those waiting. Updates already running
  // are left alone.
  if (!__locationStarted) startLocation(__highAccuracyEnabled);
}

void TVLLocation::onReset() {
  _stopLocation();
  // Called separately because _stopLocation deals with position updates alone and may return
  // early.
  if (locationManager_) locationManager_->stopUpdatingHeading();
}

}  // namespace tvl
