#pragma once

#include <functional>

#include "platform/LocationManager.h"

namespace tvl {

// The portal's location monitor, with positions already read into the host's form, so that a
// test can play the portal's part. Main thread only.
class LocationPortal {
 public:
  using Started = std::function<void(bool running)>;

  virtual ~LocationPortal() = default;
  // Asked of the session bus; any thread.
  virtual bool available() const = 0;
  // Starts the monitor, asking the user first when the desktop wants to. `started` runs once,
  // unless the portal object goes first.
  virtual void start(unsigned distanceMetres, bool exact, Started started) = 0;
  // Stops a running monitor.
  virtual void stop() = 0;
  // Receives the running monitor's positions.
  virtual void setLocationHandler(std::function<void(const Location&)> handler) = 0;
};

}  // namespace tvl
