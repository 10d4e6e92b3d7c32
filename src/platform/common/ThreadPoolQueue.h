#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/BackgroundQueue.h"

namespace tvl {

// A fixed pool of worker threads taking tasks in no set order.
class ThreadPoolQueue : public BackgroundQueue {
 public:
  explicit ThreadPoolQueue(unsigned threads = 0);
  ~ThreadPoolQueue() override;

  void submit(Task task) override;
  // Blocks until every submitted task has finished.
  void waitUntilIdle();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> tasks_;
  unsigned running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tvl
