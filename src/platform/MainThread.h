#pragma once

#include <atomic>
#include <cassert>
#include <thread>

namespace tvl {

// The thread that runs the main loop: a loop binds the thread that makes it, before anything
// can post to it. Classes that may only be used on that thread say so and check it in debug
// builds with TVL_ASSERT_MAIN_THREAD().
class MainThread {
 public:
  static void bindToCurrentThread() { bound_.store(std::this_thread::get_id()); }
  // True on the bound thread, and anywhere while no loop has been made yet.
  static bool isCurrent() {
    auto bound = bound_.load();
    return bound == std::thread::id() || bound == std::this_thread::get_id();
  }

 private:
  static inline std::atomic<std::thread::id> bound_;
};

}  // namespace tvl

#define TVL_ASSERT_MAIN_THREAD() assert(::tvl::MainThread::isCurrent() && "main thread only")
