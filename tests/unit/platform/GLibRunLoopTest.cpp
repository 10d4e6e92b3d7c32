/*
 * Checks that a run loop on a GLib main context runs posted tasks in order on its own thread, and
 * that its timers fire and can be cancelled. The fixture installs a fresh context as the thread
 * default and builds the loop under it; the tests queue work, then turn that context by hand until
 * the expected results are in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "GLibRunLoop.h"

namespace tvl {
namespace {

using ::testing::ElementsAre;

// A private main context for the test thread, iterated until the test is done (bounded).
class GLibRunLoopTest : public ::testing::Test {
 protected:
  GLibRunLoopTest() : context_(GRef<GMainContext>::adopt(g_main_context_new())) {
    g_main_context_push_thread_default(context_.get());
    loop_ = std::make_unique<GLibRunLoop>();
  }
  ~GLibRunLoopTest() override {
    // The loop goes while its context is still the thread default; the pop must match the
    // constructor's push on the same thread.
    loop_.reset();
    g_main_context_pop_thread_default(context_.get());
  }
  bool iterateUntil(const std::function<bool()>& done) {
    // TRUE lets an iteration block until a source is ready, so the bound limits iterations, not
    // time.
    for (int i = 0; i < 100000 && !done(); ++i) g_main_context_iteration(context_.get(), TRUE);
    return done();
  }

  GRef<GMainContext> context_;
  std::unique_ptr<GLibRunLoop> loop_;
};

TEST_F(GLibRunLoopTest, RunsPostsInOrderFromEveryThreadOnTheLoopThread) {
  std::vector<int> mine;
  std::vector<int> theirs;
  bool onMain = true;
  for (int i = 0; i < 50; ++i) loop_->post([&mine, i] { mine.push_back(i); });
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i)
      loop_->post([&, i] {
        onMain = onMain && loop_->isMainThread();
        theirs.push_back(i);
      });
  });
  worker.join();
  ASSERT_TRUE(iterateUntil([&] { return mine.size() == 50 && theirs.size() == 50; }));
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(mine[i], i);
    EXPECT_EQ(theirs[i], i);
  }
  EXPECT_TRUE(onMain);
}

TEST_F(GLibRunLoopTest, FiresTimersAfterEarlierPostsAndCancelsThem) {
  std::vector<std::string> ran;
  auto cancelled = loop_->postAfter(0.001, [&] { ran.push_back("cancelled"); });
  loop_->postAfter(0.002, [&] { ran.push_back("timer"); });
  loop_->post([&] { ran.push_back("post"); });
  loop_->cancel(cancelled);
  // The shorter timer would have made "cancelled" one of the two entries had the cancel failed.
  ASSERT_TRUE(iterateUntil([&] { return ran.size() == 2; }));
  EXPECT_THAT(ran, ElementsAre("post", "timer"));
}

}  // namespace
}  // namespace tvl
