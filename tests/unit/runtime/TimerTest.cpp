// Named diagnostic stopwatches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/TVLTimer.h"
#include "support/LogCapture.h"

namespace tvl {
namespace {

using test::LogCapture;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// The stopwatches live in one shared instance that outlasts a test, so each test starts by
// clearing them.
class Timer : public ::testing::Test {
 protected:
  void SetUp() override { TVLTimer::clearAll(); }
  LogCapture log;
};

TEST_F(Timer, StopsANameInAnyCaseAndLogsTheNameAsStarted) {
  TVLTimer::start("Load");
  TVLTimer::stop("load");
  // The duration is printed with six decimals, and the name keeps the casing given to start, not
  // to stop.
  EXPECT_THAT(log.lines(),
              ElementsAre(MatchesRegex("\\[TVLTimer\\]\\[Load\\] [0-9]+\\.[0-9]{6}ms")));
  EXPECT_TRUE(TVLTimer::sharedInstance().items().empty());
}

TEST_F(Timer, KeepsTheFirstStartOfANameStartedTwice) {
  TVLTimer::start("Twice");
  // Entries are keyed by the lowercased name. The time is copied, so the second start cannot
  // change what it is compared with.
  auto first = TVLTimer::sharedInstance().items().at("twice").started;
  TVLTimer::start("TWICE");
  EXPECT_EQ(TVLTimer::sharedInstance().items().at("twice").started, first);
  EXPECT_THAT(log.lines(), ElementsAre("Timer called 'TWICE' already exists."));
}

TEST_F(Timer, ReportsStoppingANameNotRunning) {
  TVLTimer::stop("Never");
  TVLTimer::start("Dropped");
  // Clearing drops the stopwatch without logging a time, and stopping it afterwards reads as if it
  // had never been started.
  TVLTimer::clearAll();
  TVLTimer::stop("Dropped");
  EXPECT_THAT(log.lines(), ElementsAre("Timer called 'Never' does not exist.",
                                       "Timer called 'Dropped' does not exist."));
}

}  // namespace
}  // namespace tvl
