/*
 * Calls the toast view code directly on a view of 400 by 800, with no plugin host in between, to
 * check where bubbles and their parts are placed. It also follows the activity bubble from showing
 * to fading away. The view takes its animation clock from the simulated platform's run loop, so
 * advancing that loop finishes the fades.
 */
#include <gtest/gtest.h>

#include "plugins/toast/ViewToast.h"
#include "SimPlatform.h"
#include "support/LogCapture.h"
#include "support/TestApp.h"

namespace tvl::test {
namespace {

class ViewToastTest : public ::testing::Test {
 protected:
  ViewToastTest() : sim_(app_.root()), view_(std::make_shared<SimView>(Rect{0, 0, 400, 800})) {
    view_->setAnimationClock(sim_.runLoop);
  }

  SimView& sim(const std::shared_ptr<View>& view) { return dynamic_cast<SimView&>(*view); }

  // The order of these members matters, as they are built from the top down: sim_ takes app_'s
  // root, and toast_ takes view_ and sim_'s platform.
  TestApp app_;
  SimPlatform sim_;
  std::shared_ptr<SimView> view_;
  ViewToast toast_{view_, sim_.platform, std::make_shared<ToastState>()};
};

TEST_F(ViewToastTest, BubbleLaysOutImageTitleAndMessage) {
  auto image = std::make_shared<Image>();
  auto bubble = toast_.viewForMessage("abcd", "Title", image);
  ASSERT_TRUE(bubble);
  auto& parts = sim(bubble).subviews();
  ASSERT_EQ(parts.size(), 3u);
  // Title 5 bold characters (7.8 each), message 4 regular (6.5 each), one line of 17 each.
  EXPECT_EQ(parts[0]->frame(), (Rect{112, 12, 39, 17}));
  EXPECT_EQ(sim(parts[0]).label->font, (Font{13, true}));
  // The text starts right of the image at 16 + 80 + 16 = 112, and the message below the title at
  // 12 + 17 + 12 = 41.
  EXPECT_EQ(parts[1]->frame(), (Rect{112, 41, 26, 17}));
  EXPECT_EQ(parts[2]->frame(), (Rect{16, 12, 80, 80}));
  EXPECT_EQ(sim(parts[2]).image, image);
  // The title, the wider text, sets the width; the image sets the height, 12 + 80 + 12 = 104.
  EXPECT_EQ(bubble->frame(), (Rect{0, 0, 112 + 39 + 16, 104}));
  EXPECT_EQ(sim(bubble).autoresizingMask(), 45u);
  EXPECT_FALSE(toast_.viewForMessage(std::nullopt, std::nullopt, nullptr));
}

// The five lines of 16.25 come to 81.25, which is rounded up to 82.
TEST_F(ViewToastTest, LongMessagesWrapWithinFourFifthsOfTheView) {
  auto bubble = toast_.viewForMessage(std::string(200, 'x'), std::nullopt, nullptr);
  Rect message = sim(bubble).subviews()[0]->frame();
  EXPECT_LE(message.width, 400 * 0.8);
  // 49 characters fit on a line of 320 points: five lines.
  EXPECT_EQ(message.height, 82);
}

TEST_F(ViewToastTest, PlacementTakesPointsAndWarnsOnUnknownNames) {
  auto bubble = sim_.viewTree->makeView(Rect{0, 0, 50, 40});
  LogCapture log;
  // A point is used as it stands and the offset of 100 is ignored. Names match whatever their case
  // here, and an unknown one is placed like "bottom".
  EXPECT_EQ(toast_.centerPointForPosition(Point{5, 6}, *bubble, 100), (Point{5, 6}));
  EXPECT_EQ(toast_.centerPointForPosition(std::string("BOTTOM"), *bubble, 0),
            (Point{200, 800 - 20 - 32}));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(toast_.centerPointForPosition(std::string("left"), *bubble, 0),
            (Point{200, 800 - 20 - 32}));
  EXPECT_TRUE(log.contains("Warning: Invalid position for toast."));
}

TEST_F(ViewToastTest, ActivityBubbleIsShownOnceAndFadesAway) {
  toast_.makeToastActivity();
  // One activity bubble is already up, so this call and its "top" change nothing: the frame stays
  // centred at (400 - 100) / 2 and (800 - 100) / 2.
  toast_.makeToastActivity(std::string("top"));
  ASSERT_EQ(view_->subviews().size(), 1u);
  auto& activity = sim(view_->subviews()[0]);
  EXPECT_EQ(activity.frame(), (Rect{150, 350, 100, 100}));
  EXPECT_DOUBLE_EQ(activity.alpha(), 1);
  EXPECT_TRUE(sim(activity.subviews()[0]).isActivityIndicator);
  toast_.hideToastActivity();
  sim_.runLoop->advance(0.3);
  EXPECT_TRUE(view_->subviews().empty());
  toast_.makeToastActivity();
  EXPECT_EQ(view_->subviews().size(), 1u);
}

}  // namespace
}  // namespace tvl::test
