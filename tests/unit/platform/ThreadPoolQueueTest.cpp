#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "ThreadPoolQueue.h"

namespace tvl {
namespace {

TEST(ThreadPoolQueue, RunsTasksAtTheSameTime) {
  ThreadPoolQueue queue(2);
  std::latch both(2);
  std::atomic<int> done = 0;
  // Each waits for the other: this finishes only when the two run concurrently.
  for (int i = 0; i < 2; ++i)
    queue.submit([&] {
      both.arrive_and_wait();
      ++done;
    });
  queue.waitUntilIdle();
  EXPECT_EQ(done, 2);
}

// Tasks write page values recursively, up to the nesting limit: the workers' stacks must not
// shrink with what the process's stack limit gives new threads.
TEST(ThreadPoolQueue, WorkersHaveTheirOwnStackWhateverNewThreadsGet) {
  pthread_attr_t defaults;
  pthread_attr_t small;
  ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
  pthread_attr_init(&small);
  pthread_attr_setstacksize(&small, std::size_t(256) << 10);
  ASSERT_EQ(pthread_setattr_default_np(&small), 0);
  std::size_t size = 0;
  {
    ThreadPoolQueue queue(1);
    queue.submit([&] {
      pthread_attr_t own;
      pthread_getattr_np(pthread_self(), &own);
      pthread_attr_getstacksize(&own, &size);
      pthread_attr_destroy(&own);
    });
    queue.waitUntilIdle();
  }
  pthread_setattr_default_np(&defaults);
  pthread_attr_destroy(&small);
  pthread_attr_destroy(&defaults);
  EXPECT_GE(size, ThreadPoolQueue::kStackBytes);
}

TEST(ThreadPoolQueue, SurvivesTasksThatThrowAndRunsEverythingSubmitted) {
  std::atomic<int> done = 0;
  {
    ThreadPoolQueue queue(1);
    queue.submit([] { throw std::runtime_error("task failed"); });
    for (int i = 0; i < 100; ++i) queue.submit([&] { ++done; });
    queue.waitUntilIdle();
    EXPECT_EQ(done, 100);
    for (int i = 0; i < 100; ++i) queue.submit([&] { ++done; });
  }  // tasks left at destruction still run
  EXPECT_EQ(done, 200);
}

}  // namespace
}  // namespace tvl
