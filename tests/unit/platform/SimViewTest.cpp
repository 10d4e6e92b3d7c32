/*
 * Checks two lifetime rules of the simulated view: a fade's completion does not run once its view
 * is released, and a child forgets a destroyed parent.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SimView.h"
#include "VirtualRunLoop.h"

namespace tvl {
namespace {

TEST(SimView, AViewReleasedDuringAFadeLeavesNoTimerBehind) {
  auto clock = std::make_shared<VirtualRunLoop>();
  int done = 0;
  {
    auto view = std::make_shared<SimView>();
    view->setAnimationClock(clock);
    view->animateAlpha(0, View::Animation{.seconds = 1}, [&] { ++done; });
  }
  // Two seconds is well past the one-second fade, so a leftover timer would have fired by now.
  clock->advance(2);
  EXPECT_EQ(done, 0);

  SimView kept;
  kept.setAnimationClock(clock);
  kept.animateAlpha(0, View::Animation{.seconds = 1}, [&] { ++done; });
  clock->advance(2);
  EXPECT_EQ(done, 1);
}

TEST(SimView, ASubviewOutlivingItsSuperviewHasNone) {
  auto child = std::make_shared<SimView>();
  {
    SimView parent;
    parent.addSubview(child);
    EXPECT_EQ(child->superview(), &parent);
  }
  EXPECT_EQ(child->superview(), nullptr);
  child->removeFromSuperview();
}

}  // namespace
}  // namespace tvl
