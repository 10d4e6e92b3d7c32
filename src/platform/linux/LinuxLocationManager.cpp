#include "platform/linux/LinuxLocationManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tvl {

namespace {

// GeoClue's "not known": negative accuracies and headings, and the lowest double for altitude.
double known(double value) { return std::isfinite(value) && value > -DBL_MAX ? value : -1; }

}  // namespace

LinuxLocationManager::LinuxLocationManager(std::shared_ptr<LocationPortal> portal)
    : portal_(std::move(portal)), self_(std::make_shared<LinuxLocationManager*>(this)) {
  portal_->setFixHandler([self = self_](const LocationPortal::Fix& fix) {
    if (*self) (*self)->onFix(fix);
  });
}

LinuxLocationManager::~LinuxLocationManager() {
  *self_ = nullptr;
  stopMonitor();
}

bool LinuxLocationManager::locationServicesEnabled() const { return portal_->available(); }

void LinuxLocationManager::startUpdatingLocation() {
  wantsUpdates_ = true;
  startMonitor();
}

// A start under way is not given up: the user may be answering its permission question, and
// its answer decides what runs then.
void LinuxLocationManager::stopUpdatingLocation() {
  wantsUpdates_ = false;
  stopMonitor();
}

bool LinuxLocationManager::startedAsRequested() const {
  return startedDistanceFilter_ == distanceFilter_ && startedAccuracy_ == accuracy_;
}

void LinuxLocationManager::startMonitor() {
  if (starting_ || monitoring_) return;
  if (!locationServicesEnabled()) {
    // Nothing can ask the user: the answer is the same as a refusal of the service.
    if (auto d = delegate()) d->didFailWithError(LocationError{1, "Location services are off.",
                                                              "The desktop has no location portal."});
    return;
  }
  starting_ = true;
  startedDistanceFilter_ = distanceFilter_;
  startedAccuracy_ = accuracy_;
  portal_->start(unsigned(std::max(0.0, distanceFilter_)), accuracy_ == LocationAccuracy::Best,
                 [self = self_](bool ok) {
                   if (*self) (*self)->onStarted(ok);
                 });
}

void LinuxLocationManager::onStarted(bool ok) {
  starting_ = false;
  monitoring_ = ok;
  auto before = status_.load();
  status_ = ok ? AuthorizationStatus::AuthorizedWhenInUse : AuthorizationStatus::Denied;
  auto d = delegate();
  if (d && status_.load() != before) d->didChangeAuthorizationStatus(status_.load());
  // The delegate may have stopped or restarted the monitor meanwhile.
  if (!monitoring_ || starting_) return;
  if (!wantsUpdates_) {
    stopMonitor();
  } else if (!startedAsRequested()) {
    // The request changed while this start was under way.
    stopMonitor();
    startMonitor();
  }
}

void LinuxLocationManager::stopMonitor() {
  if (monitoring_) portal_->stop();
  monitoring_ = false;
}

void LinuxLocationManager::onFix(const LocationPortal::Fix& fix) {
  if (!wantsUpdates_) return;
  Location location;
  location.latitude = fix.latitude;
  location.longitude = fix.longitude;
  location.altitude = known(fix.altitude) == -1 ? 0 : fix.altitude;
  location.horizontalAccuracy = known(fix.accuracy);
  // GeoClue reports no accuracy of its own for the altitude.
  location.verticalAccuracy = -1;
  location.course = known(fix.heading);
  location.speed = known(fix.speed);
  location.timestamp = double(fix.seconds) + double(fix.microseconds) / 1e6;
  if (auto d = delegate()) d->didUpdateToLocation(location);
}

}  // namespace tvl
