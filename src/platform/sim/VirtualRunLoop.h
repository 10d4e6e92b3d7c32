#pragma once

#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/MainThread.h"
#include "platform/RunLoop.h"

namespace tvl {

// A main loop on virtual time: nothing runs until a test turns the loop or advances the clock.
// The thread that builds it is the main thread.
class VirtualRunLoop : public RunLoop {
 public:
  VirtualRunLoop() : mainThread_(std::this_thread::get_id()) { MainThread::bindToCurrentThread(); }

  void post(Task task) override { postAfter(0, std::move(task)); }
  TimerId postAfter(double seconds, Task task) override;
  void cancel(TimerId timer) override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }
  double now() const override;

  // Runs the tasks due now, including those they post for now; answers how many ran.
  int runUntilIdle();
  // Runs exactly the tasks that were due when called (one turn of the loop).
  int runOneTurn();
  // Moves the clock forward, running each task when its time comes.
  void advance(double seconds);
  // Moves the clock without running anything (an action that takes time).
  void spend(double seconds);
  std::size_t pendingCount() const;

 private:
  using Key = std::pair<double, TimerId>;  // due time, then posting order

  bool runNextDue(double limit);

  mutable std::mutex mutex_;
  std::thread::id mainThread_;
  double now_ = 1000;
  TimerId nextId_ = 1;
  std::map<Key, Task> tasks_;
};

}  // namespace tvl
