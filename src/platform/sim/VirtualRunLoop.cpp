/*
 * Keeps tasks in a map ordered by due time and then by id, so the first entry is the next to run
 * and equal times run in posting order. The mutex guards the map and the clock, and is released
 * before a task runs, because a task may post, cancel or read the time.
 */
#include "VirtualRunLoop.h"

#include <vector>

namespace tvl {

RunLoop::TimerId VirtualRunLoop::postAfter(double seconds, Task task) {
  std::lock_guard lock(mutex_);
  TimerId id = nextId_++;
  // A negative delay counts as zero.
  tasks_.emplace(Key{now_ + std::max(seconds, 0.0), id}, std::move(task));
  return id;
}

void VirtualRunLoop::cancel(TimerId timer) {
  std::lock_guard lock(mutex_);
  std::erase_if(tasks_, [timer](const auto& entry) { return entry.first.second == timer; });
}

double VirtualRunLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool VirtualRunLoop::runNextDue(double limit) {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty() || tasks_.begin()->first.first > limit) return false;
    auto it = tasks_.begin();
    // The clock moves to the task's due time but not backwards: from 1000, a task posted for 2
    // seconds sees 1002 during advance(5).
    now_ = std::max(now_, it->first.first);
    task = std::move(it->second);
    tasks_.erase(it);
  }
  task();
  return true;
}

int VirtualRunLoop::runUntilIdle() {
  int count = 0;
  while (runNextDue(now())) ++count;
  return count;
}

int VirtualRunLoop::runOneTurn() {
  // Due tasks are taken out first, so whatever they post waits for a later turn.
  std::vector<Task> due;
  {
    std::lock_guard lock(mutex_);
    while (!tasks_.empty() && tasks_.begin()->first.first <= now_) {
      due.push_back(std::move(tasks_.begin()->second));
      tasks_.erase(tasks_.begin());
    }
  }
  for (auto& task : due) task();
  return static_cast<int>(due.size());
}

void VirtualRunLoop::advance(double seconds) {
  double target = now() + seconds;
  while (runNextDue(target)) {
  }
  std::lock_guard lock(mutex_);
  now_ = target;
}

void VirtualRunLoop::spend(double seconds) {
  std::lock_guard lock(mutex_);
  now_ += seconds;
}

std::size_t VirtualRunLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace tvl
