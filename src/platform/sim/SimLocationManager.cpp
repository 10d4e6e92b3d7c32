/*
 * Plays location services for a test, which sets the state and sends the delegate its events. The
 * mutex guards only the services flag and the status; starts, stops and filters are recorded
 * without it, on the main thread.
 */
#include "SimLocationManager.h"

#include "platform/MainThread.h"

namespace tvl {

bool SimLocationManager::locationServicesEnabled() const {
  std::lock_guard lock(mutex_);
  return servicesEnabled_;
}

std::optional<AuthorizationStatus> SimLocationManager::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void SimLocationManager::startUpdatingLocation() {
  TVL_ASSERT_MAIN_THREAD();
  updating = true;
  ++starts;
  // Copied, so later changes to the settings do not alter what the start saw.
  distanceFilterAtStart = distanceFilter;
  desiredAccuracyAtStart = desiredAccuracy;
}

void SimLocationManager::stopUpdatingLocation() {
  TVL_ASSERT_MAIN_THREAD();
  updating = false;
  ++stops;
}

void SimLocationManager::setServicesEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  servicesEnabled_ = enabled;
}

void SimLocationManager::setStatus(std::optional<AuthorizationStatus> status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void SimLocationManager::answerPrompt(AuthorizationStatus status) {
  // Stored first, with the lock released again, so the delegate can ask for the status and get the
  // new one.
  setStatus(status);
  if (auto delegate = delegate_.lock()) delegate->didChangeAuthorizationStatus(status);
}

void SimLocationManager::deliver(const Location& location) {
  if (auto delegate = delegate_.lock()) delegate->didUpdateToLocation(location);
}

void SimLocationManager::fail(const LocationError& error) {
  if (auto delegate = delegate_.lock()) delegate->didFailWithError(error);
}

}  // namespace tvl
