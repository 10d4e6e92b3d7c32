#pragma once

#include <chrono>
#include <functional>

#include "GRef.h"

namespace tvl {

// A callback that GLib's default main context runs, from a timeout or when idle, for as long as
// its handle lives: it never runs after its owner has gone. The callback answers whether it
// runs again.
class GLibSource {
 public:
  using Callback = std::function<bool()>;

  GLibSource() = default;
  static GLibSource timeout(std::chrono::milliseconds interval, Callback callback);
  // Whole seconds, woken together with the system's other such timers.
  static GLibSource timeoutSeconds(unsigned seconds, Callback callback);
  static GLibSource idle(Callback callback, int priority = G_PRIORITY_DEFAULT_IDLE);
  // When the process gets the signal (SIGTERM, SIGINT, SIGHUP and the like), from the main loop
  // instead of inside the handler.
  static GLibSource unixSignal(int signal, Callback callback);
  // Runs `task` once from the main loop, whatever becomes of the caller: for work that must
  // leave the stack it was asked from.
  static void runSoon(std::function<void()> task, int priority = G_PRIORITY_DEFAULT_IDLE);

  GLibSource(GLibSource&& other) noexcept = default;
  GLibSource& operator=(GLibSource&& other) noexcept;
  ~GLibSource() { cancel(); }

  // The callback does not run again; also from inside the callback itself.
  void cancel();
  // Whether the callback may still run.
  bool active() const;

 private:
  GLibSource(GSource* source, Callback callback);

  GRef<GSource> source_;
};

}  // namespace tvl
