#include "platform/linux/LinuxLocationManager.h"

#include <cfloat>
#include <cmath>

namespace tvl {

namespace {

constexpr const char* kLocationInterface = "org.freedesktop.portal.Location";

// GeoClue's "not known": negative accuracies and headings, and the lowest double for altitude.
double known(double value) { return std::isfinite(value) && value > -DBL_MAX ? value : -1; }

}  // namespace

LinuxLocationManager::LinuxLocationManager(std::shared_ptr<LinuxDesktopPortal> portal)
    : portal_(std::move(portal)), self_(std::make_shared<LinuxLocationManager*>(this)) {}

LinuxLocationManager::~LinuxLocationManager() {
  *self_ = nullptr;
  stopMonitor();
}

bool LinuxLocationManager::locationServicesEnabled() const {
  return portal_->offers(kLocationInterface);
}

void LinuxLocationManager::startUpdatingLocation() {
  wantsUpdates_ = true;
  if (!monitoring_) startMonitor();
}

void LinuxLocationManager::stopUpdatingLocation() {
  wantsUpdates_ = false;
  stopMonitor();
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
  auto* portal = portal_->portal();
  updates_ = connectSignal<void, double, double, double, double, double, double, const char*,
                           gint64, gint64>(
      portal, "location-updated",
      [this](double latitude, double longitude, double altitude, double accuracy, double speed,
             double heading, const char*, gint64 seconds, gint64 microseconds) {
        onLocation(latitude, longitude, altitude, accuracy, speed, heading, seconds, microseconds);
      });
  cancellable_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  auto* parent = portal_->newParent();
  xdp_portal_location_monitor_start(
      portal, parent, guint(std::max(0.0, distanceFilter_)), 0,
      accuracy_ == LocationAccuracy::Best ? XDP_LOCATION_ACCURACY_EXACT : XDP_LOCATION_ACCURACY_CITY,
      XDP_LOCATION_MONITOR_FLAG_NONE, cancellable_.get(), &LinuxLocationManager::started,
      new std::shared_ptr<LinuxLocationManager*>(self_));
  if (parent) xdp_parent_free(parent);
}

void LinuxLocationManager::started(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<LinuxLocationManager*>> self(
      static_cast<std::shared_ptr<LinuxLocationManager*>*>(data));
  GError* error = nullptr;
  bool ok = xdp_portal_location_monitor_start_finish(XDP_PORTAL(source), result, &error);
  GErrorPtr owned(error);
  if (**self) (**self)->onStarted(ok, owned.get());
}

void LinuxLocationManager::onStarted(bool ok, GError* error) {
  starting_ = false;
  if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && !wantsUpdates_) return;
  monitoring_ = ok;
  auto before = status_.load();
  status_ = ok ? AuthorizationStatus::AuthorizedWhenInUse : AuthorizationStatus::Denied;
  if (!ok) updates_.disconnect();
  auto d = delegate();
  if (d && status_.load() != before) d->didChangeAuthorizationStatus(status_.load());
  if (ok && !wantsUpdates_) stopMonitor();
}

void LinuxLocationManager::stopMonitor() {
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  cancellable_.reset();
  updates_.disconnect();
  if (monitoring_) xdp_portal_location_monitor_stop(portal_->portal());
  monitoring_ = false;
}

void LinuxLocationManager::onLocation(double latitude, double longitude, double altitude,
                                      double accuracy, double speed, double heading,
                                      gint64 seconds, gint64 microseconds) {
  if (!wantsUpdates_) return;
  Location location;
  location.latitude = latitude;
  location.longitude = longitude;
  location.altitude = known(altitude) == -1 ? 0 : altitude;
  location.horizontalAccuracy = known(accuracy);
  // GeoClue reports no accuracy of its own for the altitude.
  location.verticalAccuracy = -1;
  location.course = known(heading);
  location.speed = known(speed);
  location.timestamp = double(seconds) + double(microseconds) / 1e6;
  if (auto d = delegate()) d->didUpdateToLocation(location);
}

}  // namespace tvl
