#pragma once

#include <cstdint>
#include <functional>

namespace tvl {

// The portal's location monitor with its answers as plain values, so that a test can play the
// portal's part. Main thread only.
class LocationPortal {
 public:
  // One position as the portal reports it: GeoClue's "not known" values are left as they are.
  struct Fix {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double accuracy = 0;
    double speed = 0;
    double heading = 0;
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
  };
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
  virtual void setFixHandler(std::function<void(const Fix&)> handler) = 0;
};

}  // namespace tvl
