/*
 * Checks how long an idle callback on the default main context lives: it ends with its handle,
 * when it returns false or when it cancels itself, while runSoon needs no handle. The tests count
 * runs after draining the context.
 */
#include <gtest/gtest.h>

#include "GLibSource.h"

namespace tvl {
namespace {

// Runs what the default main context has ready, without waiting.
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(GLibSource, NeverRunsOnceItsHandleHasGone) {
  int runs = 0;
  {
    auto source = GLibSource::idle([&] {
      ++runs;
      return true;
    });
    EXPECT_TRUE(source.active());
  }
  drain();
  EXPECT_EQ(runs, 0);
}

TEST(GLibSource, RunsAgainUntilTheCallbackSaysNoOrCancels) {
  int runs = 0;
  auto counted = GLibSource::idle([&] { return ++runs < 3; });
  drain();
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(counted.active());

  GLibSource self;
  int selfRuns = 0;
  // Assigned after declaration so that the callback can reach its own handle; it returns true, so
  // only the cancel stops it.
  self = GLibSource::idle([&] {
    ++selfRuns;
    self.cancel();
    return true;
  });
  drain();
  EXPECT_EQ(selfRuns, 1);
  EXPECT_FALSE(self.active());
}

TEST(GLibSource, RunSoonRunsOnceWhateverBecomesOfTheCaller) {
  int runs = 0;
  GLibSource::runSoon([&] { ++runs; });
  drain();
  drain();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tvl
