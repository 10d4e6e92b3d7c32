/*
 * Backs the portable location interface with the desktop portal, whose object it shares with other
 * owners, and keeps the update signal's connection and a cancellable between start and stop.
 */
#pragma once

#include <memory>

#include "LinuxDesktopPortal.h"
#include "LinuxHandles.h"
#include "LocationPortal.h"

namespace tvl {

// The desktop portal's Location interface (GeoClue behind it).
class LinuxLocationPortal : public LocationPortal {
 public:
  explicit LinuxLocationPortal(std::shared_ptr<LinuxDesktopPortal> portal);
  ~LinuxLocationPortal() override;
  LinuxLocationPortal(const LinuxLocationPortal&) = delete;
  LinuxLocationPortal& operator=(const LinuxLocationPortal&) = delete;

  bool available() const override;
  void start(unsigned distanceMetres, bool exact, Started started) override;
  void stop() override;
  void setLocationHandler(std::function<void(const Location&)> handler) override;

 private:
  // Has the shape of a GAsyncReadyCallback, a plain C function pointer, so it is static and gets
  // its context through `data`.
  static void finished(GObject* source, GAsyncResult* result, gpointer data);

  std::shared_ptr<LinuxDesktopPortal> portal_;
  std::function<void(const Location&)> handler_;
  SignalConnection updates_;
  GRef<GCancellable> cancellable_;
};

}  // namespace tvl
