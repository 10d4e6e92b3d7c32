#include "LinuxLocationManager.h"

#include <algorithm>

#include "platform/MainThread.h"

namespace tvl {

LinuxLocationManager::LinuxLocationManager(std::shared_ptr<LocationPortal> portal)
    : portal_(std::move(portal)), self_(std::make_shared<LinuxLocationManager*>(this)) {
  portal_->setLocationHandler([self = self_](const Location& location) {
    if (*self) (*self)->onLocation(location);
  });
}

LinuxLocationManager::~LinuxLocationManager() {
  *self_ = nullptr;
  stopMonitor();
}

bool LinuxLocationManager::locationServicesEnabled() const { return portal_->available(); }

void LinuxLocationManager::startUpdatingLocation() {
  TVL_ASSERT_MAIN_THREAD();
  wantsUpdates_ = true;
  startMonitor();
}

// A start under way is not given up: the user may be answering its permission question, and
// its answer decides what runs then.
void LinuxLocationManager::stopUpdatingLocation() {
  TVL_ASSERT_MAIN_THREAD();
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

void LinuxLocationManager::onLocation(const Location& location) {
  if (!wantsUpdates_) return;
  if (auto d = delegate()) d->didUpdateToLocation(location);
}

}  // namespace tvl
