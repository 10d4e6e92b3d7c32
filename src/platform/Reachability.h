#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/IPAddress.h"

namespace tvl {

// Flag bits of a route's reachability; the numbers are the page-visible rules' inputs.
enum ReachabilityFlags : std::uint32_t {
  ReachabilityFlagsReachable = 1u << 1,
  ReachabilityFlagsConnectionRequired = 1u << 2,
  ReachabilityFlagsConnectionOnTraffic = 1u << 3,
  ReachabilityFlagsInterventionRequired = 1u << 4,
  ReachabilityFlagsConnectionOnDemand = 1u << 5,
  ReachabilityFlagsIsWWAN = 1u << 18,
};

// Radio technologies a cellular modem reports.
inline constexpr const char* RadioAccessTechnologyGPRS = "GPRS";
inline constexpr const char* RadioAccessTechnologyEdge = "Edge";
inline constexpr const char* RadioAccessTechnologyWCDMA = "WCDMA";
inline constexpr const char* RadioAccessTechnologyHSDPA = "HSDPA";
inline constexpr const char* RadioAccessTechnologyHSUPA = "HSUPA";
inline constexpr const char* RadioAccessTechnologyCDMA1x = "CDMA1x";
inline constexpr const char* RadioAccessTechnologyCDMAEVDORev0 = "CDMAEVDORev0";
inline constexpr const char* RadioAccessTechnologyCDMAEVDORevA = "CDMAEVDORevA";
inline constexpr const char* RadioAccessTechnologyCDMAEVDORevB = "CDMAEVDORevB";
inline constexpr const char* RadioAccessTechnologyeHRPD = "eHRPD";
inline constexpr const char* RadioAccessTechnologyLTE = "LTE";
inline constexpr const char* RadioAccessTechnologyNR = "NR";

// Posted by the platform on the notification centre when the modem's technology changes.
inline constexpr const char* RadioAccessTechnologyDidChangeNotification =
    "RadioAccessTechnologyDidChangeNotification";

// One watched route. Main thread only.
class ReachabilityTarget {
 public:
  virtual ~ReachabilityTarget() = default;
  // Nothing when the flags cannot be read.
  virtual std::optional<std::uint32_t> flags() const = 0;
  // The callback runs on the main thread whenever the flags may have changed; an empty one
  // removes it. False when it cannot be registered.
  virtual bool setCallback(std::function<void()> callback) = 0;
  // Starts and stops delivering changes to the callback.
  virtual bool schedule() = 0;
  virtual void unschedule() = 0;
};

// The system's network reachability and radio information.
class Reachability {
 public:
  virtual ~Reachability() = default;
  // Nothing when no target can be made for that host or address.
  virtual std::shared_ptr<ReachabilityTarget> targetWithHostName(const std::string& host) = 0;
  virtual std::shared_ptr<ReachabilityTarget> targetWithAddress(const IPAddress& address) = 0;
  // One of the RadioAccessTechnology names (or a newer one), or nothing without a modem.
  virtual std::optional<std::string> currentRadioAccessTechnology() const = 0;
};

}  // namespace tvl
