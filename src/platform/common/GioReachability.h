#pragma once

#include <filesystem>

#include "platform/Reachability.h"

namespace tvl {

// Reachability as GIO's network monitor sees it. Every target follows the default route: the
// monitor answers for the machine, not for single hosts. The route counts as cellular when its
// interface is a WWAN device; the radio technology is what a modem reports to ModemManager.
class GioReachability : public Reachability {
 public:
  // `root` is where /proc and /sys are read from.
  explicit GioReachability(std::filesystem::path root = "/");

  std::shared_ptr<ReachabilityTarget> targetWithHostName(const std::string& host) override;
  std::shared_ptr<ReachabilityTarget> targetWithAddress(const IPAddress& address) override;
  std::optional<std::string> currentRadioAccessTechnology() const override;

  // The interface of the default route (IPv4 first, then IPv6); empty when there is none.
  std::string defaultRouteInterface() const;
  bool isWWANInterface(const std::string& interface) const;
  // Flags of the default route as the monitor and the interface give them.
  std::optional<std::uint32_t> defaultRouteFlags() const;

 private:
  std::filesystem::path root_;
};

}  // namespace tvl
