/*
 * Tells whether the machine's default route is up and whether it runs over a mobile network.
 * GLib's network monitor supplies availability and connectivity, the kernel's route tables name
 * the interface, and that interface's uevent file tells whether it is a modem. Targets hold no
 * network state of their own: they pass on the monitor's signals as a bare callback, and flags()
 * works the answer out afresh at each call. The radio technology is a separate, blocking question
 * to ModemManager over D-Bus.
 */
#include "GioReachability.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "GOwned.h"
#include "GRef.h"
#include "platform/MainThread.h"
#include "SignalConnection.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// Follows the monitor's signals while scheduled; they arrive in the main context.
class GioTarget : public ReachabilityTarget {
 public:
  explicit GioTarget(const GioReachability& owner) : owner_(owner) {}
  // The signal closures capture this, so they must be disconnected before the target goes.
  ~GioTarget() override { unschedule(); }

  std::optional<std::uint32_t> flags() const override { return owner_.defaultRouteFlags(); }
  bool setCallback(std::function<void()> callback) override {
    TVL_ASSERT_MAIN_THREAD();
    // fire() reads callback_ at each signal, so it can be replaced while scheduled; an empty one
    // silences the target.
    callback_ = std::move(callback);
    return true;
  }
  bool schedule() override {
    TVL_ASSERT_MAIN_THREAD();
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    if (!monitor) return false;
    changed_ = connectSignal<void, gboolean>(monitor, "network-changed", [this](gboolean) { fire(); });
    connectivity_ = connectSignal<void, GParamSpec*>(monitor, "notify::connectivity",
                                                     [this](GParamSpec*) { fire(); });
    return true;
  }
  void unschedule() override {
    TVL_ASSERT_MAIN_THREAD();
    changed_.disconnect();
    connectivity_.disconnect();
  }

 private:
  void fire() {
    if (callback_) callback_();
  }

  // Held by reference: the GioReachability that made the target must outlive it.
  const GioReachability& owner_;
  std::function<void()> callback_;
  SignalConnection changed_;
  SignalConnection connectivity_;
};

// Returns the interface of the default route with the smallest metric, or an empty string when
// there is none or the table cannot be read. With eth0 at 100 and wlan0 at 600 the result is eth0;
// on equal metrics the earlier line wins, because the comparison is strict.
std::string lowestMetricInterface(std::istream& in, bool ipv6) {
  std::string best;
  unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
  std::string line;
  if (!ipv6) std::getline(in, line);  // column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string interface, destination, metric;
    if (ipv6) {
      // dest, dest prefix, source, source prefix, next hop, metric, refs, use, flags, interface
      std::string prefix, skip;
      fields >> destination >> prefix >> skip >> skip >> skip >> metric >> skip >> skip >> skip >>
          interface;
      // A default route has an all-zero destination and prefix length 0; one through the loopback
      // interface leads to no network.
      if (destination != std::string(32, '0') || prefix != "00" || interface == "lo") continue;
    } else {
      // interface, destination, gateway, flags, refs, use, metric, mask
      std::string skip, flags, mask;
      fields >> interface >> destination >> skip >> flags >> skip >> skip >> metric >> mask;
      if (destination != "00000000" || mask != "00000000") continue;
      if ((std::strtoul(flags.c_str(), nullptr, 16) & 1) == 0) continue;  // not up
    }
    if (interface.empty() || metric.empty()) continue;
    // The IPv6 table prints metrics in hexadecimal, the IPv4 one in decimal: "00000400" there is
    // 1024.
    unsigned long value = std::strtoul(metric.c_str(), nullptr, ipv6 ? 16 : 10);
    if (value < bestMetric) {
      bestMetric = value;
      best = interface;
    }
  }
  return best;
}

// ModemManager's access-technology bits, newest first.
std::optional<std::string> technologyName(std::uint32_t bits) {
  struct Bit {
    std::uint32_t mask;
    const char* name;
  };
  static const Bit table[] = {
      {1u << 15, RadioAccessTechnologyNR},
      {(1u << 14) | (1u << 16) | (1u << 17), RadioAccessTechnologyLTE},
      {1u << 13, RadioAccessTechnologyCDMAEVDORevB},
      {1u << 12, RadioAccessTechnologyCDMAEVDORevA},
      {1u << 11, RadioAccessTechnologyCDMAEVDORev0},
      {1u << 10, RadioAccessTechnologyCDMA1x},
      {(1u << 9) | (1u << 8) | (1u << 6), RadioAccessTechnologyHSDPA},
      {1u << 7, RadioAccessTechnologyHSUPA},
      {1u << 5, RadioAccessTechnologyWCDMA},
      {1u << 4, RadioAccessTechnologyEdge},
      {1u << 3, RadioAccessTechnologyGPRS},
  };
  // Several bits may be set at once, so the order of the table decides: bits 14 and 5 together
  // give LTE, not WCDMA. No known bit gives no name.
  for (const auto& bit : table)
    if (bits & bit.mask) return bit.name;
  return std::nullopt;
}

}  // namespace

GioReachability::GioReachability(fs::path root) : root_(std::move(root)) {}

// The host name is not used, nor is the address in the method below: both targets describe the
// default route, not the way to one host.
std::shared_ptr<ReachabilityTarget> GioReachability::targetWithHostName(const std::string&) {
  return std::make_shared<GioTarget>(*this);
}

std::shared_ptr<ReachabilityTarget> GioReachability::targetWithAddress(const IPAddress&) {
  return std::make_shared<GioTarget>(*this);
}

std::string GioReachability::defaultRouteInterface() const {
  // Paths below root_ are written without a leading slash, since an absolute one would replace
  // root_ in the join.
  std::ifstream v4(root_ / "proc/net/route");
  std::string interface = lowestMetricInterface(v4, false);
  if (!interface.empty()) return interface;
  // The IPv6 table is consulted only when IPv4 has no default route.
  std::ifstream v6(root_ / "proc/net/ipv6_route");
  return lowestMetricInterface(v6, true);
}

bool GioReachability::isWWANInterface(const std::string& interface) const {
  // The name becomes one path component, so a slash in it would point at some other directory.
  if (interface.empty() || interface.find('/') != std::string::npos) return false;
  std::ifstream uevent(root_ / "sys/class/net" / interface / "uevent");
  // If the file is missing, the loop body does not run and the interface counts as not mobile.
  for (std::string line; std::getline(uevent, line);)
    if (line == "DEVTYPE=wwan") return true;
  return false;
}

std::optional<std::uint32_t> GioReachability::defaultRouteFlags() const {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  if (!monitor) return std::nullopt;
  // Zero is a definite "not reachable", unlike the empty result above, which means that there is
  // no monitor to ask.
  if (!g_network_monitor_get_network_available(monitor)) return 0;
  std::uint32_t flags = ReachabilityFlagsReachable;
  switch (g_network_monitor_get_connectivity(monitor)) {
    case G_NETWORK_CONNECTIVITY_LOCAL:
      return 0;
    case G_NETWORK_CONNECTIVITY_PORTAL:
      // A captive portal: the user has to sign in before traffic gets through.
      flags |= ReachabilityFlagsConnectionRequired | ReachabilityFlagsInterventionRequired;
      break;
    // Limited connectivity is treated like full: reachable, with nothing required of the user.
    default:
      break;
  }
  if (isWWANInterface(defaultRouteInterface())) flags |= ReachabilityFlagsIsWWAN;
  return flags;
}

// Asks ModemManager on the system bus, briefly: without a modem service there is no answer.
std::optional<std::string> GioReachability::currentRadioAccessTechnology() const {
  GError* error = nullptr;
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
  // Takes over the error, if there is one, so that it is freed on return. Past the check below
  // error is still null, as GLib requires before it is passed to the next call.
  GErrorPtr busError(error);
  if (!bus) return std::nullopt;
  // Blocks for at most 500 milliseconds and does not start the service if it is not running. A
  // reply of another type than the one named counts as an error, so the child read below is sure
  // to exist.
  auto reply = GRef<GVariant>::adopt(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.ModemManager1", "/org/freedesktop/ModemManager1",
      "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
      G_VARIANT_TYPE("(a{oa{sa{sv}}})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, &error));
  GErrorPtr callError(error);
  if (!reply) return std::nullopt;
  std::uint32_t bits = 0;
  auto objects = GRef<GVariant>::adopt(g_variant_get_child_value(reply.get(), 0));
  GVariantIter iter;
  g_variant_iter_init(&iter, objects.get());
  const char* path = nullptr;
  GVariant* next = nullptr;
  // The "@" format hands out a new reference on each round, which GRef adopts and drops; path only
  // borrows text from the reply.
  while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &next)) {
    auto interfaces = GRef<GVariant>::adopt(next);
    // An object without the modem interface gives null here and is passed over.
    auto modem = GRef<GVariant>::adopt(g_variant_lookup_value(
        interfaces.get(), "org.freedesktop.ModemManager1.Modem", G_VARIANT_TYPE("a{sv}")));
    guint32 technologies = 0;
    if (modem && g_variant_lookup(modem.get(), "AccessTechnologies", "u", &technologies))
      bits |= technologies;
  }
  // The bits of all modems were merged, so with two modems the newest technology of either is
  // named.
  return technologyName(bits);
}

}  // namespace tvl
