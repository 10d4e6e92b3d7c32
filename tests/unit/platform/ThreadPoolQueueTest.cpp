#include <gtest/gtest.h>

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
