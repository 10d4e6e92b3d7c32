/*
 * Runs the desktop portal's location monitor and turns its signals into Location values. start()
 * connects to the update signal, then asks for the monitor; finished() receives the answer and
 * passes it to the caller's callback. Updates go to the handler given to setLocationHandler(), and
 * are dropped while none is set. The destructor cancels a pending start, and finished() then stays
 * silent.
 */
#include "LinuxLocationPortal.h"

#include <cfloat>
#include <cmath>

#include "platform/MainThread.h"

namespace tvl {

namespace {

constexpr const char* kLocationInterface = "org.freedesktop.portal.Location";

// GeoClue's "not known": negative accuracies and headings, and the lowest double for altitude.
double known(double value) { return std::isfinite(value) && value > -DBL_MAX ? value : -1; }

// Unknown accuracy, course and speed become -1: a heading of 90 stays 90, an infinite one turns
// into -1.
Location locationOf(double latitude, double longitude, double altitude, double accuracy,
                    double speed, double heading, gint64 seconds, gint64 microseconds) {
  Location location;
  location.latitude = latitude;
  location.longitude = longitude;
  location.altitude = known(altitude) == -1 ? 0 : altitude;
  location.horizontalAccuracy = known(accuracy);
  // GeoClue reports no accuracy of its own for the altitude.
  location.verticalAccuracy = -1;
  location.course = known(heading);
  location.speed = known(speed);
  // Both parts join into one number of seconds: 10 s and 250000 microseconds give 10.25.
  location.timestamp = double(seconds) + double(microseconds) / 1e6;
  return location;
}

}  // namespace

LinuxLocationPortal::LinuxLocationPortal(std::shared_ptr<LinuxDesktopPortal> portal)
    : portal_(std::move(portal)) {}

// A start still under way is given up; its answer then finds nobody.
LinuxLocationPortal::~LinuxLocationPortal() {
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
}

bool LinuxLocationPortal::available() const { return portal_->offers(kLocationInterface); }

void LinuxLocationPortal::setLocationHandler(std::function<void(const Location&)> handler) {
  handler_ = std::move(handler);
}

void LinuxLocationPortal::start(unsigned distanceMetres, bool exact, Started started) {
  TVL_ASSERT_MAIN_THREAD();
  auto* portal = portal_->portal();
  // Connected before the start, so that an early update is not lost. Assigning drops the
  // connection of an earlier start, so updates do not arrive twice.
  updates_ = connectSignal<void, double, double, double, double, double, double, const char*,
                           gint64, gint64>(
      portal, "location-updated",
      [this](double latitude, double longitude, double altitude, double accuracy, double speed,
             double heading, const char*, gint64 seconds, gint64 microseconds) {
        if (handler_)
          handler_(locationOf(latitude, longitude, altitude, accuracy, speed, heading, seconds,
                              microseconds));
      });
  cancellable_ = GRef<GCancellable>::adopt(g_cancellable_new());
  xdp_portal_location_monitor_start(
      portal, portal_->newParent().get(), distanceMetres, 0,
      exact ? XDP_LOCATION_ACCURACY_EXACT : XDP_LOCATION_ACCURACY_CITY,
      XDP_LOCATION_MONITOR_FLAG_NONE, cancellable_.get(), &LinuxLocationPortal::finished,
      new Started(std::move(started)));
}

// Static, with the callback as its only data, so it can still run after the object that started it
// is gone.
void LinuxLocationPortal::finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Started> started(static_cast<Started*>(data));
  GError* error = nullptr;
  bool ok = xdp_portal_location_monitor_start_finish(XDP_PORTAL(source), result, &error);
  GErrorPtr owned(error);
  bool cancelled = owned && g_error_matches(owned.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  // After a cancel the callback is freed without being called.
  if (*started && !cancelled) (*started)(ok);
}

// The signal stays connected here; the next start() replaces the connection.
void LinuxLocationPortal::stop() { xdp_portal_location_monitor_stop(portal_->portal()); }

}  // namespace tvl
