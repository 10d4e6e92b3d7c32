#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocationManager.h"

namespace tvl {

// What the geolocation service waits with: the latest position, the one-shot callbacks waiting
// for the next one and the watches.
class TVLLocationData {
 public:
  using CallbackId = std::optional<std::string>;

  // Background requests add to the list while the main thread drains it: both hold `lock`,
  // which also guards `locationInfo`.
  std::mutex lock;
  std::optional<Location> locationInfo;
  std::vector<CallbackId> locationCallbacks;
  // Watch identifier to callback; main thread only.
  std::map<std::string, CallbackId> watchCallbacks;
};

}  // namespace tvl
