/*
 * Reaches the desktop portal in two ways: a blocking session-bus question, whose answer is cached
 * per interface, and an XdpPortal object for the actual requests.
 */
#include "LinuxDesktopPortal.h"

#include <libportal-gtk4/portal-gtk4.h>

#include "platform/MainThread.h"

namespace tvl {

namespace {

constexpr int kAskMilliseconds = 3000;

bool askBus(const std::string& interface) {
  GError* error = nullptr;
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  GErrorPtr busError(error);
  if (!bus) return false;
  // Reading the version property serves as the probe: a reply with any value means yes, an error
  // or a timeout means no.
  auto reply = GRef<GVariant>::adopt(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", interface.c_str(), "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kAskMilliseconds, nullptr, &error));
  GErrorPtr callError(error);
  return bool(reply);
}

}  // namespace

bool LinuxDesktopPortal::offers(const std::string& interface) const {
  std::lock_guard lock(mutex_);
  auto it = offers_.find(interface);
  // The lock is held during the bus call, so a second thread waits instead of asking again; a
  // failure is remembered as false too.
  if (it == offers_.end()) it = offers_.emplace(interface, askBus(interface)).first;
  return it->second;
}

XdpPortal* LinuxDesktopPortal::portal() {
  TVL_ASSERT_MAIN_THREAD();
  if (!portal_) portal_ = GRef<XdpPortal>::adopt(xdp_portal_new());
  return portal_.get();
}

XdpParentPtr LinuxDesktopPortal::newParent() const {
  GtkWindow* window = window_ ? window_() : nullptr;
  return XdpParentPtr(window ? xdp_parent_new_gtk(window) : nullptr);
}

}  // namespace tvl
