#include "ThreadPoolQueue.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace tvl {

ThreadPoolQueue::ThreadPoolQueue(unsigned threads) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBytes);
  int error = 0;
  for (unsigned i = 0; i < threads && error == 0; ++i) {
    pthread_t worker;
    error = pthread_create(&worker, &attributes, &ThreadPoolQueue::runWorker, this);
    if (error == 0) workers_.push_back(worker);
  }
  pthread_attr_destroy(&attributes);
  // As std::thread would: a pool short of workers could leave tasks waiting for good.
  if (error != 0) {
    stop();
    throw std::system_error(error, std::generic_category(), "cannot start a worker thread");
  }
}

void* ThreadPoolQueue::runWorker(void* queue) {
  static_cast<ThreadPoolQueue*>(queue)->work();
  return nullptr;
}

ThreadPoolQueue::~ThreadPoolQueue() {
  stop();
}

void ThreadPoolQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (pthread_t worker : workers_) pthread_join(worker, nullptr);
}

void ThreadPoolQueue::submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadPoolQueue::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void ThreadPoolQueue::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Tasks left at shutdown still run, so that every command gets its answer.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      ++running_;
    }
    // A task that throws must not take its worker down, nor leave waitUntilIdle waiting;
    // callers that want to hear of failures catch them inside their tasks.
    try {
      task();
    } catch (...) {
    }
    // What the task holds goes before it counts as finished: a caller that waited for the
    // queue to be idle may rely on those objects being released.
    task = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace tvl
