#pragma once

#include <cstdint>
#include <functional>

namespace tvl {

// The main thread's loop. Everything that touches the page, the views or the plugin registry
// runs on it; any thread may post to it.
class RunLoop {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~RunLoop() = default;

  // Runs the task in a later turn of the loop. Tasks posted from one thread run in posting order.
  virtual void post(Task task) = 0;
  // Runs the task once, after the delay; the answer cancels it.
  virtual TimerId postAfter(double seconds, Task task) = 0;
  virtual void cancel(TimerId timer) = 0;
  virtual bool isMainThread() const = 0;
  // Seconds on a monotonic clock (virtual time in tests).
  virtual double now() const = 0;
};

}  // namespace tvl
