#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/BackgroundQueue.h"

namespace tvl {

// A fixed pool of worker threads taking tasks in no set order.
class ThreadPoolQueue : public BackgroundQueue {
 public:
  // Tasks copy and write page values recursively, up to the page's nesting limit: the workers'
  // stacks have this size whatever the process's stack limit gives new threads.
  static constexpr std::size_t kStackBytes = std::size_t(8) << 20;

  explicit ThreadPoolQueue(unsigned threads = 0);
  ~ThreadPoolQueue() override;

  void submit(Task task) override;
  // Blocks until every submitted task has finished.
  void waitUntilIdle();

 private:
  static void* runWorker(void* queue);
  void work();
  void stop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> tasks_;
  unsigned running_ = 0;
  bool stopping_ = false;
  std::vector<pthread_t> workers_;
};

}  // namespace tvl
