/*
 * Checks delivery of named notifications to observers, optionally filtered by object, and the
 * handle that keeps a subscription alive. Posting runs the matching handlers before it returns, so
 * the tests compare what was recorded straight afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"

namespace tvl {
namespace {

using ::testing::ElementsAre;

TEST(NotificationCenter, DeliversByNameAndObjectInSubscriptionOrder) {
  NotificationCenter center;
  std::vector<std::string> seen;
  int mine = 0, other = 0;
  auto any = center.addObserver(
      "N", [&](const Notification& n) { seen.push_back("any " + n.value.dump()); });
  auto filtered = center.addObserver(
      "N", [&](const Notification&) { seen.push_back("mine"); }, &mine);
  auto elsewhere = center.addObserver("M", [&](const Notification&) { seen.push_back("M"); });
  // An observer without an object hears each of the three posts to "N"; the filtered one hears
  // just the post carrying &mine, not the post without an object. Nothing posts "M".
  center.post("N", &other, 1);
  center.post("N", &mine, 2);
  center.post("N");
  EXPECT_THAT(seen, ElementsAre("any 1", "any 2", "mine", "any null"));
}

TEST(NotificationCenter, StopsDeliveringWhenTheHandleGoes) {
  NotificationCenter center;
  int count = 0;
  Observation kept;
  {
    auto observation = center.addObserver("N", [&](const Notification&) { ++count; });
    center.post("N");
    // Moving hands the subscription over, so the end of this scope does not remove it.
    kept = std::move(observation);
  }
  center.post("N");  // the moved handle still observes
  kept.reset();
  center.post("N");
  EXPECT_EQ(count, 2);
}

TEST(NotificationCenter, LetsHandlersRemoveObserversDuringDelivery) {
  NotificationCenter center;
  std::vector<std::string> seen;
  // Declared before the first handler, which resets it mid-delivery; the second observer must then
  // be skipped even though it was subscribed when the post began.
  Observation second;
  auto first = center.addObserver("N", [&](const Notification&) {
    seen.push_back("first");
    second.reset();
  });
  second = center.addObserver("N", [&](const Notification&) { seen.push_back("second"); });
  center.post("N");
  EXPECT_THAT(seen, ElementsAre("first"));
}

TEST(NotificationCenter, AHandleMayOutliveItsCentre) {
  Observation observation;
  {
    NotificationCenter center;
    observation = center.addObserver("N", [](const Notification&) {});
  }
  observation.reset();  // nothing to remove from any more: no crash
}

}  // namespace
}  // namespace tvl
