#pragma once

#include <functional>

namespace tvl {

// The process-wide concurrent queue: submitted tasks run on worker threads, in no set order.
class BackgroundQueue {
 public:
  using Task = std::function<void()>;

  virtual ~BackgroundQueue() = default;
  virtual void submit(Task task) = 0;
};

}  // namespace tvl
