/*
 * Sends toast requests through the plugin host and follows each one from its first answer to the
 * single event that settles it. A request is acknowledged with its callback kept, the bubble fades
 * in for 0.3 seconds, and only then does its duration start to run. A tap closes the callback with
 * "touch"; a newer toast or the end of the time closes it with "hide". Time moves only when a test
 * advances the run loop, so many checks sit just before and just after the moment in question.
 */
#include <gtest/gtest.h>

#include "plugins/toast/ViewToast.h"
#include "support/LogCapture.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

// With the sim metrics a 13-point character is 6.5 wide and a line 16.25 high, so "Hello" is
// 33 by 17 once rounded up.
constexpr double kHelloWidth = 33, kHelloHeight = 17;

class ToastTest : public ::testing::Test {
 protected:
  ToastTest() : host_({.features = {{"Toast", "Toast"}}}) {}

  // Bubbles on screen, oldest first.
  std::vector<SimView*> bubbles() {
    // A bubble is told apart by the label in its first subview. One that is fading out still
    // counts until it leaves the tree.
    std::vector<SimView*> found;
    for (const auto& view : host_.sim->viewTree->root().subviews()) {
      auto* sim = dynamic_cast<SimView*>(view.get());
      if (sim && !sim->subviews().empty() &&
          dynamic_cast<SimView*>(sim->subviews()[0].get())->label)
        found.push_back(sim);
    }
    return found;
  }
  void show(const std::string& id, json options) { host_.post(id, "Toast", "show", json::array({options})); }
  void advance(double seconds) { host_.sim->runLoop->advance(seconds); }
  // Leaves out the acknowledgement, which keeps the callback, so the list holds only the events
  // that settle a request.
  std::vector<json> events(const std::string& id) {
    std::vector<json> found;
    for (const auto& answer : host_.answersFor(id))
      if (!answer.keepCallback) found.push_back(answer.message);
    return found;
  }

  SimHost host_;
};

TEST_F(ToastTest, ShortBottomToastIsPlacedFadedInTimedAndThenHidden) {
  show("t", {{"message", "Hello"}, {"duration", "SHORT"}, {"position", "bottom"}});
  auto answers = host_.answersFor("t");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 1);
  EXPECT_TRUE(answers[0].message.is_null());
  EXPECT_TRUE(answers[0].keepCallback);

  ASSERT_EQ(bubbles().size(), 1u);
  SimView& bubble = *bubbles()[0];
  Rect web = host_.sim->webView()->frame();
  Rect frame = bubble.frame();
  // The text is padded by 16 on each side and by 12 above and below, so "Hello" makes a bubble of
  // 65 by 41.
  EXPECT_EQ(frame.width, kHelloWidth + 32);
  EXPECT_EQ(frame.height, kHelloHeight + 24);
  EXPECT_DOUBLE_EQ(frame.x + frame.width / 2, web.width / 2);
  EXPECT_DOUBLE_EQ(frame.y + frame.height, web.height - 32);
  EXPECT_DOUBLE_EQ(bubble.alpha(), 0.8);
  EXPECT_EQ(bubble.lastAnimation->curve, View::AnimationCurve::EaseOut);

  // The two seconds start after the 0.3 of fade-in, so the event falls due at 2.3: nothing at
  // 2.29, "hide" by 2.31.
  advance(0.3 + 2 - 0.01);
  EXPECT_TRUE(events("t").empty());
  advance(0.02);
  EXPECT_EQ(events("t"), std::vector<json>{json({{"message", "Hello"}, {"event", "hide"}})});
  // The alpha reads 0 as soon as the fade-out starts, while the view stays in the tree for up to
  // 0.3 seconds more.
  EXPECT_DOUBLE_EQ(bubble.alpha(), 0);
  advance(0.3);
  EXPECT_TRUE(bubbles().empty());
}

TEST_F(ToastTest, DurationsAreNamesOrMilliseconds) {
  // Names match whatever their case, and text that starts with digits is read as milliseconds.
  // "soon" and null count as 0, which still leaves the fade-in, so their "hide" comes at 0.3
  // seconds.
  struct Case {
    json duration;
    double seconds;
  } cases[] = {{"long", 4}, {"Short", 2}, {"1500", 1.5}, {"250ms", 0.25},
               {"soon", 0}, {1500, 1.5},  {nullptr, 0}};
  int n = 0;
  for (const auto& c : cases) {
    // A fresh id for each request keeps its events apart. The previous toast has already reported
    // when the next one replaces it, so no early "hide" gets mixed in.
    std::string id = "d" + std::to_string(n++);
    show(id, {{"message", "m"}, {"duration", c.duration}, {"position", "top"}});
    advance(0.3 + c.seconds - 0.001);
    EXPECT_TRUE(events(id).empty()) << c.duration;
    advance(0.002);
    EXPECT_EQ(events(id).size(), 1u) << c.duration;
  }
}

TEST_F(ToastTest, PositionsMustBeExactNames) {
  show("ok", {{"message", "m"}, {"duration", "short"}, {"position", "center"}, {"data", 1}});
  // A capital letter, a missing position, null options and no arguments at all are refused alike.
  for (json arguments :
       {json::array({{{"message", "m"}, {"position", "Top"}}}), json::array({{{"message", "m"}}}),
        json::array({nullptr}), json::array()}) {
    host_.post("bad", "Toast", "show", arguments);
  }
  auto answers = host_.answersFor("bad");
  ASSERT_EQ(answers.size(), 4u);
  for (const auto& answer : answers) {
    EXPECT_EQ(answer.status, 9);
    EXPECT_EQ(answer.message, "invalid position. valid options are 'top', 'center' and 'bottom'");
  }
  // Refused requests neither replace the bubble on screen nor disturb its timer.
  EXPECT_EQ(bubbles().size(), 1u);
  advance(0.3 + 2);
  EXPECT_EQ(events("ok"), std::vector<json>{json({{"message", "m"}, {"event", "hide"}, {"data", 1}})});
}

TEST_F(ToastTest, OffsetMovesTheTopPlacement) {
  show("t", {{"message", "Hello"}, {"position", "top"}, {"addPixelsY", -50}});
  show("u", {{"message", "Hello"}, {"position", "center"}, {"addPixelsY", "20"}});
  // The second toast has replaced the first, but the first is still fading out, so both frames can
  // be measured.
  auto shown = bubbles();
  ASSERT_EQ(shown.size(), 2u);
  double h = kHelloHeight + 24;
  // The offset may be a number or text, and a positive one moves the bubble down. Here the centre
  // is 20.5 + 32 - 50 = 2.5.
  EXPECT_DOUBLE_EQ(shown[0]->frame().y + h / 2, h / 2 + 32 - 50);
  EXPECT_DOUBLE_EQ(shown[1]->frame().y + h / 2, host_.sim->webView()->frame().height / 2 + 20);
}

TEST_F(ToastTest, TapSendsTouchAndCancelsTheTimer) {
  show("t", {{"message", "Hi"}, {"duration", "short"}, {"position", "top"}, {"data", {1, 2}}});
  // One second is past the fade-in, so the timer is running and the tap has to cancel it; the ten
  // seconds after it would bring out a late "hide".
  advance(1);
  ASSERT_TRUE(bubbles()[0]->tap());
  advance(10);
  EXPECT_EQ(events("t"),
            std::vector<json>{json({{"message", "Hi"}, {"event", "touch"}, {"data", {1, 2}}})});
  EXPECT_TRUE(bubbles().empty());
}

// A request is settled once: a tap before the timer exists leaves no "hide" to follow.
TEST_F(ToastTest, TapDuringTheFadeInSettlesTheRequestWithTouchAlone) {
  // A null "data" is echoed as null, while a request without the key gets an event without it.
  show("t", {{"message", "Hi"}, {"duration", "short"}, {"position", "top"}, {"data", nullptr}});
  advance(0.1);
  bubbles()[0]->tap();
  advance(10);
  EXPECT_EQ(events("t"),
            std::vector<json>{json({{"message", "Hi"}, {"event", "touch"}, {"data", nullptr}})});
}

// Each bubble answers its own request: the replaced one is told "hide" when it goes, and the
// newer one hears nothing until its own time ends.
TEST_F(ToastTest, AReplacedToastIsToldHideAndTheNewerOneGetsItsOwnHide) {
  show("a", {{"message", "first"}, {"duration", "1500"}, {"position", "top"}, {"data", "A"}});
  // Left alone, the first toast would end at 0.3 + 1.5 = 1.8 seconds. It is replaced at 0.5 and
  // reports without waiting for its timer.
  advance(0.5);
  show("b", {{"message", "second"}, {"duration", "3000"}, {"position", "top"}, {"data", "B"}});
  const std::vector<json> firstHidden{json({{"message", "first"}, {"event", "hide"}, {"data", "A"}})};
  EXPECT_EQ(events("a"), firstHidden);
  auto shown = bubbles();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_DOUBLE_EQ(shown[0]->alpha(), 0);
  advance(0.3);
  EXPECT_EQ(bubbles().size(), 1u);
  // The second timer starts at 0.5 + 0.3 = 0.8 and ends at 3.8; this stops at 3.79.
  advance(3 - 0.01);  // past the first bubble's time, up to the end of the second's
  EXPECT_TRUE(events("b").empty());
  advance(0.02);
  EXPECT_EQ(events("b"),
            std::vector<json>{json({{"message", "second"}, {"event", "hide"}, {"data", "B"}})});
  // The first toast's own end at 1.8 has passed without a second "hide".
  EXPECT_EQ(events("a"), firstHidden);
}

// A request replaced during its fade-in, before its timer exists, is settled once too.
TEST_F(ToastTest, AToastReplacedDuringItsFadeInIsToldHideOnce) {
  show("a", {{"message", "first"}, {"duration", "short"}, {"position", "top"}});
  advance(0.1);
  show("b", {{"message", "second"}, {"duration", "short"}, {"position", "top"}});
  // Long enough for both fades and both durations, so a repeated "hide" would be in the lists.
  advance(10);
  EXPECT_EQ(events("a"), std::vector<json>{json({{"message", "first"}, {"event", "hide"}})});
  EXPECT_EQ(events("b"), std::vector<json>{json({{"message", "second"}, {"event", "hide"}})});
}

// Each window's service has its own bubble, look and requests.
TEST_F(ToastTest, AnotherWindowsToastLeavesThisOneAsItIs) {
  show("t", {{"message", "Hello"}, {"duration", "short"}, {"position", "top"}});
  advance(1);
  SimHost other({.features = {{"Toast", "Toast"}}});
  other.post("o", "Toast", "show",
             json::array({{{"message", "Other"}, {"position", "top"}, {"styling", {{"opacity", 0.5}}}}}));
  // With shared state, the other toast would have settled this request or brought its opacity of
  // 0.5 here.
  EXPECT_TRUE(events("t").empty());
  ASSERT_EQ(bubbles().size(), 1u);
  EXPECT_DOUBLE_EQ(bubbles()[0]->alpha(), 0.8);
  advance(2);
  EXPECT_EQ(events("t"), std::vector<json>{json({{"message", "Hello"}, {"event", "hide"}})});
}

// What a closed window's bubble was tied to stays with that window's service: a new window's
// first toast cancels none of the new window's timers.
TEST_F(ToastTest, ANewWindowsToastCancelsNoneOfItsTimers) {
  {
    SimHost gone({.features = {{"Toast", "Toast"}}});
    gone.post("g", "Toast", "show",
              json::array({{{"message", "Hi"}, {"duration", "long"}, {"position", "top"}}}));
    // The window closes after 1 second, while the toast's time would run until 4.3.
    gone.sim->runLoop->advance(1);
  }
  SimHost next({.features = {{"Toast", "Toast"}}});
  int fired = 0;
  // A timer cancelled by mistake shows as a count below 100, since the ten seconds below carry all
  // of them past their 5.
  for (int i = 0; i < 100; ++i) next.sim->runLoop->postAfter(5, [&fired] { ++fired; });
  next.post("n", "Toast", "show", json::array({{{"message", "Hi"}, {"position", "top"}}}));
  next.sim->runLoop->advance(10);
  EXPECT_EQ(fired, 100);
}

TEST_F(ToastTest, HideFadesOutButTheTimerStillReportsHide) {
  show("t", {{"message", "m"}, {"duration", "short"}, {"position", "bottom"}});
  advance(1);
  // Unlike a tap, this command fades the bubble but leaves the timer alone: the bubble is gone at
  // 1.3 seconds, yet the event still comes at 2.3.
  host_.post("h", "Toast", "hide", json::array());
  auto hidden = host_.answersFor("h");
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].status, 1);
  advance(0.3);
  EXPECT_TRUE(bubbles().empty());
  EXPECT_TRUE(events("t").empty());
  advance(2);
  EXPECT_EQ(events("t").size(), 1u);
}

TEST_F(ToastTest, StylingSetsColoursPaddingAndOpacity) {
  show("t", {{"message", "Hello"},
             {"position", "top"},
             {"styling",
              {{"backgroundColor", "#FF0000"},
               {"textColor", "FF0000"},
               {"horizontalPadding", 30},
               {"opacity", 0.5},
               {"cornerRadius", 4},
               {"textSize", 20}}}});
  SimView& bubble = *bubbles()[0];
  EXPECT_EQ(bubble.backgroundColor(), (Color{1, 0, 0, 1}));
  // The opacity goes to the view and not into the colour, whose own alpha stays 1.
  EXPECT_DOUBLE_EQ(bubble.alpha(), 0.5);
  EXPECT_EQ(bubble.cornerRadius, 4);
  auto& label = *dynamic_cast<SimView*>(bubble.subviews()[0].get())->label;
  // Without its "#" the colour loses its first digit: 0xF0000.
  EXPECT_EQ(label.textColor, (Color{15.0 / 255, 0, 0, 1}));
  EXPECT_EQ(label.font, (Font{20, false}));
  // At 20 points a character is 10 wide, so 50 for the text and 30 on each side make 110.
  EXPECT_EQ(bubble.frame().width, 5 * 10 + 60);
}

}  // namespace
}  // namespace tvl::test
