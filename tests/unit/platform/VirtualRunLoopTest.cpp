/*
 * Checks a run loop whose clock moves on request, so timer tests need no real waiting. Tasks are
 * queued by post or postAfter and run when the test drives the loop: runUntilIdle runs what is
 * due, runOneTurn a single batch, and advance moves the clock through the due times. spend moves
 * the clock alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "VirtualRunLoop.h"

namespace tvl {
namespace {

using ::testing::ElementsAre;

TEST(VirtualRunLoop, RunsTasksByDueTimeThenPostingOrder) {
  VirtualRunLoop loop;
  std::vector<std::string> ran;
  loop.postAfter(0.5, [&] { ran.push_back("half"); });
  loop.post([&] { ran.push_back("a"); });
  loop.postAfter(0.1, [&] { ran.push_back("tenth"); });
  loop.post([&] { ran.push_back("b"); });
  // Only the two immediate posts count; the timers stay queued because this call does not move the
  // clock.
  EXPECT_EQ(loop.runUntilIdle(), 2);
  EXPECT_THAT(ran, ElementsAre("a", "b"));
  double start = loop.now();
  std::vector<double> at;
  loop.postAfter(0.3, [&] { at.push_back(loop.now() - start); });
  // Passes through 0.1, 0.3 and 0.5 in turn, then leaves the clock a full second after start.
  loop.advance(1);
  EXPECT_THAT(ran, ElementsAre("a", "b", "tenth", "half"));
  ASSERT_EQ(at.size(), 1u);
  EXPECT_NEAR(at[0], 0.3, 1e-9);  // each task sees the clock at its own time
  EXPECT_NEAR(loop.now() - start, 1, 1e-9);
}

TEST(VirtualRunLoop, RunsOneTurnWithoutTheTasksItPosts) {
  VirtualRunLoop loop;
  std::vector<int> ran;
  loop.post([&] {
    ran.push_back(1);
    // Posted during the turn, so it waits for the next one, even though it is due at once.
    loop.post([&] { ran.push_back(3); });
  });
  loop.post([&] { ran.push_back(2); });
  EXPECT_EQ(loop.runOneTurn(), 2);
  EXPECT_THAT(ran, ElementsAre(1, 2));
  EXPECT_EQ(loop.pendingCount(), 1u);
  loop.runOneTurn();
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

TEST(VirtualRunLoop, SpendMovesTheClockWithoutRunningAnything) {
  VirtualRunLoop loop;
  bool fired = false;
  loop.postAfter(0.01, [&] { fired = true; });
  double before = loop.now();
  loop.spend(0.02);
  EXPECT_FALSE(fired);
  EXPECT_NEAR(loop.now() - before, 0.02, 1e-9);
  // The clock already stands past the 0.01 due time, so the timer runs without a further advance.
  loop.runUntilIdle();
  EXPECT_TRUE(fired);
}

TEST(VirtualRunLoop, CancelsTimersAndTakesPostsFromOtherThreads) {
  VirtualRunLoop loop;
  bool cancelled = false;
  auto id = loop.postAfter(1, [&] { cancelled = true; });
  loop.cancel(id);
  loop.cancel(id + 100);  // unknown: nothing happens
  std::vector<int> order;
  bool mainOnWorker = true;
  std::thread worker([&] {
    mainOnWorker = loop.isMainThread();
    for (int i = 0; i < 100; ++i) loop.post([&order, i] { order.push_back(i); });
  });
  worker.join();
  // Goes past the cancelled timer's due time of one second, so a failed cancel would show.
  loop.advance(2);
  EXPECT_FALSE(cancelled);
  EXPECT_FALSE(mainOnWorker);
  EXPECT_TRUE(loop.isMainThread());
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace tvl
