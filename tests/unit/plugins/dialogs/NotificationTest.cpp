/*
 * Posts alert, confirm, prompt and beep commands to a simulated host, plays the user on the
 * dialogs it recorded and compares what comes back under each callback id. Presses name a dialog
 * and a button by zero-based index, while answers count buttons from one and keep zero for a
 * dialog closed without a button. The list of shown dialogs grows through a test, so an index
 * stays valid after its dialog is answered. Beeps are checked by moving the simulated run loop
 * forward and reading the recorded plays.
 */
#include <gtest/gtest.h>

#include "support/SimHost.h"

namespace tvl::test {
namespace {

class NotificationTest : public ::testing::Test {
 protected:
  // withBeep decides whether the bundle gets its sound file. The four characters written are
  // enough, because the tests look at the name and times of a play and not at the contents of the
  // file.
  explicit NotificationTest(bool withBeep = true)
      : host_({.features = {{"Notification", "TVLNotification"}},
               .prepare = [withBeep](TestApp& app) {
                 if (withBeep) app.write("TVLNotification.bundle/beep.wav", "RIFF");
               }}) {}

  SimAlertPresenter& alerts() { return *host_.sim->alerts; }
  // Uses EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
  // value. With no answer recorded it returns a default one, so the caller's comparisons still run
  // instead of indexing an empty list.
  SimHost::Answer onlyAnswer(const std::string& callbackId) {
    auto answers = host_.answersFor(callbackId);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? SimHost::Answer{} : answers[0];
  }

  SimHost host_;
};

TEST_F(NotificationTest, ConfirmAnswersTheOneBasedNumberOfThePressedButton) {
  host_.post("c1", "Notification", "confirm", {"Sure?", "Title", {"No", "Maybe", "Yes"}});
  ASSERT_EQ(alerts().shown.size(), 1u);
  const auto& request = alerts().shown[0].request;
  EXPECT_EQ(request.title, "Title");
  EXPECT_EQ(request.message, "Sure?");
  EXPECT_EQ(request.buttons, (std::vector<std::string>{"No", "Maybe", "Yes"}));
  EXPECT_FALSE(request.textFieldText);
  // Dialog 0, button index 1 is "Maybe", the second label, so the answer must be 2.
  alerts().press(0, 1);
  auto answer = onlyAnswer("c1");
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.message, 2);
  EXPECT_FALSE(answer.keepCallback);
}

TEST_F(NotificationTest, AlertAndSingleButtonConfirmAnswerANumberNeverARecord) {
  host_.post("a1", "Notification", "alert", {"Hello", "Title", "Fine"});
  // An alert takes its label as a plain string and a confirm takes a list, yet both must answer
  // the bare number 1, unlike a prompt with its buttonIndex and input1. The null title here has to
  // arrive as an empty string.
  host_.post("c1", "Notification", "confirm", {"Hello", nullptr, {"Only"}});
  ASSERT_EQ(alerts().shown.size(), 2u);
  EXPECT_EQ(alerts().shown[0].request.buttons, std::vector<std::string>{"Fine"});
  EXPECT_EQ(alerts().shown[1].request.title, "");
  alerts().press(0, 0);
  alerts().press(1, 0);
  EXPECT_EQ(onlyAnswer("a1").message, 1);
  EXPECT_EQ(onlyAnswer("c1").message, 1);
}

TEST_F(NotificationTest, PromptAnswersButtonAndText) {
  // An absent typed value means the user left the field alone, so the default "Ann" comes back. A
  // field emptied by the user must stay empty and not fall back to the default. The third case
  // shows that Cancel, button 2, still returns the text.
  struct Case {
    std::optional<std::string> typed;
    std::size_t button;
    json expected;
  } cases[] = {
      {std::nullopt, 0, {{"buttonIndex", 1}, {"input1", "Ann"}}},
      {"", 0, {{"buttonIndex", 1}, {"input1", ""}}},
      {"Bob", 1, {{"buttonIndex", 2}, {"input1", "Bob"}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string id = "p" + std::to_string(i);
    host_.post(id, "Notification", "prompt", {"Name?", "Who", {"OK", "Cancel"}, "Ann"});
    ASSERT_EQ(alerts().shown.size(), i + 1);
    EXPECT_EQ(alerts().shown[i].request.textFieldText, "Ann");
    alerts().press(i, cases[i].button, cases[i].typed);
    EXPECT_EQ(onlyAnswer(id).message, cases[i].expected) << i;
  }
}

// A dialog without a button could never be answered: the application would be locked.
TEST_F(NotificationTest, ConfirmAndPromptWithoutUsableLabelsGetOneOKButton) {
  // Null, a number, an object and an empty list all give the single OK button. A lone string
  // counts as one label, and a number inside a list is turned into text, so 2 becomes "2".
  struct Case {
    json labels;
    std::vector<std::string> buttons;
  } cases[] = {
      {json::array(), {"OK"}}, {nullptr, {"OK"}}, {42, {"OK"}}, {json::object(), {"OK"}},
      {"Yes", {"Yes"}},        {{"Yes", 2}, {"Yes", "2"}},
  };
  // Counts dialogs over both actions, ending at 12 for six label values. Raising it inside the
  // assertion checks that each post adds exactly one dialog, which makes shown.back() the one just
  // posted.
  std::size_t shown = 0;
  for (const auto& c : cases) {
    for (const char* action : {"confirm", "prompt"}) {
      host_.post("d", "Notification", action, {"Message", "Title", c.labels, ""});
      ASSERT_EQ(alerts().shown.size(), ++shown);
      EXPECT_EQ(alerts().shown.back().request.buttons, c.buttons) << action << " " << c.labels;
    }
  }
  // Here the label argument is left out altogether, which must work like a null one.
  host_.post("d", "Notification", "confirm", {"Message", "Title"});
  EXPECT_EQ(alerts().shown.back().request.buttons, std::vector<std::string>{"OK"});
}

TEST_F(NotificationTest, ADialogClosedWithoutAButtonAnswersZero) {
  for (bool modern : {true, false}) {
    alerts().modernAlerts = modern;
    // Dialogs of the first pass stay in the list, so the second pass begins at index 3 and must
    // not dismiss the earlier ones again. The suffix keeps the callback ids apart, since
    // onlyAnswer expects a single answer for each.
    std::size_t first = alerts().shown.size();
    std::string suffix = modern ? "m" : "l";
    host_.post("a" + suffix, "Notification", "alert", {"Hello", "Title", "OK"});
    host_.post("c" + suffix, "Notification", "confirm", {"Sure?", "Title", {"No", "Yes"}});
    host_.post("p" + suffix, "Notification", "prompt", {"Name?", "Title", {"OK", "Cancel"}, "Ann"});
    for (std::size_t i = first; i < alerts().shown.size(); ++i) alerts().dismiss(i);
    EXPECT_EQ(onlyAnswer("a" + suffix).message, 0) << suffix;
    EXPECT_EQ(onlyAnswer("c" + suffix).message, 0) << suffix;
    EXPECT_EQ(onlyAnswer("p" + suffix).message, (json{{"buttonIndex", 0}, {"input1", "Ann"}}))
        << suffix;
  }
}

TEST_F(NotificationTest, ThreeAlertsArePresentedInTurnEachOverThePrevious) {
  // Holds each presentation open until finishPresentation is called, so the second and third
  // alerts have to wait although all three commands were already posted.
  alerts().presentationsEndAtOnce = false;
  for (auto id : {"a", "b", "c"}) host_.post(id, "Notification", "alert", {std::string("m") + id, "t", "OK"});
  ASSERT_EQ(alerts().shown.size(), 1u);
  alerts().finishPresentation(0);
  ASSERT_EQ(alerts().shown.size(), 2u);
  EXPECT_EQ(alerts().shown[1].request.message, "mb");
  EXPECT_EQ(alerts().shown[1].presentedOver, 1u);
  alerts().finishPresentation(1);
  ASSERT_EQ(alerts().shown.size(), 3u);
  EXPECT_EQ(alerts().shown[2].presentedOver, 2u);
  alerts().finishPresentation(2);
  // The user answers from the top down; each answer goes to its own command.
  alerts().press(2, 0);
  alerts().press(1, 0);
  alerts().press(0, 0);
  auto answers = host_.answers();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].callbackId, "c");
  EXPECT_EQ(answers[1].callbackId, "b");
  EXPECT_EQ(answers[2].callbackId, "a");
}

TEST_F(NotificationTest, AnotherWindowsDialogsWaitOnlyForTheirOwn) {
  alerts().presentationsEndAtOnce = false;
  host_.post("a", "Notification", "alert", {"m", "t", "OK"});
  SimHost other({.features = {{"Notification", "TVLNotification"}}});
  // Both dialogs are left in mid-presentation. If the waiting were shared between hosts, "b" would
  // never appear, because the presentation of "a" is not finished anywhere in this test.
  other.sim->alerts->presentationsEndAtOnce = false;
  other.post("b", "Notification", "alert", {"m", "t", "OK"});
  EXPECT_EQ(other.sim->alerts->shown.size(), 1u);
  // A window closed while its dialog was being presented holds up no other.
  other.controller.reset();
  SimHost next({.features = {{"Notification", "TVLNotification"}}});
  next.post("c", "Notification", "alert", {"m", "t", "OK"});
  EXPECT_EQ(next.sim->alerts->shown.size(), 1u);
}

TEST_F(NotificationTest, ADialogThatCannotBeShownDoesNotHoldUpLaterOnes) {
  alerts().canPresent = false;
  host_.post("a", "Notification", "alert", {"m", "t", "OK"});
  alerts().canPresent = true;
  host_.post("b", "Notification", "alert", {"m", "t", "OK"});
  // The one recorded dialog belongs to "b". The failed attempt leaves no entry, and it must not
  // count as a presentation still under way, or "b" would wait for an end that does not come.
  EXPECT_EQ(alerts().shown.size(), 1u);
}

TEST_F(NotificationTest, LegacyAlertsSelectThePromptTextAndAnswerTheSameWay) {
  alerts().modernAlerts = false;
  host_.post("p", "Notification", "prompt", {"Name?", "Who", {"OK"}, "Ann"});
  host_.post("c", "Notification", "confirm", {"Sure?", "t", {"No", "Yes"}});
  ASSERT_EQ(alerts().shown.size(), 2u);
  // A prompt asks for its default text to be selected, so that typing replaces it; a confirm has
  // no text to select.
  EXPECT_TRUE(alerts().shown[0].request.selectsTextOnPresent);
  EXPECT_FALSE(alerts().shown[1].request.selectsTextOnPresent);
  alerts().press(0, 0, "Zoe");
  alerts().press(1, 1);
  EXPECT_EQ(onlyAnswer("p").message, (json{{"buttonIndex", 1}, {"input1", "Zoe"}}));
  EXPECT_EQ(onlyAnswer("c").message, 2);
}

TEST_F(NotificationTest, ButtonsOfADisposedServiceAnswerNothing) {
  host_.post("a", "Notification", "alert", {"m", "t", "OK"});
  // Destroys the controller while the alert is still open, so the press reaches a button whose
  // service is gone. It must do no harm, and the dialog must still close.
  host_.controller.reset();
  alerts().press(0, 0);
  EXPECT_EQ(alerts().openCount(), 0u);
}

TEST_F(NotificationTest, BeepPlaysTheCountInSequenceAndNeverAnswers) {
  // Zero, a negative count, a missing argument and null all play once, and a count given as the
  // string "2" plays twice.
  struct Case {
    json arguments;
    std::size_t plays;
  } cases[] = {
      {{3}, 3}, {{0}, 1}, {{-2}, 1}, {json::array(), 1}, {{nullptr}, 1}, {{"2"}, 2},
  };
  auto& sound = *host_.sim->sound;
  for (const auto& c : cases) {
    // Clearing makes the number of plays belong to this case alone, whereas maxPlayingAtOnce,
    // checked after the loop, covers all six cases.
    sound.plays.clear();
    host_.post("b", "Notification", "beep", c.arguments);
    host_.sim->runLoop->advance(10);
    ASSERT_EQ(sound.plays.size(), c.plays) << c.arguments.dump();
    EXPECT_EQ(sound.plays[0].file.filename(), "beep.wav");
    // Each play may start no sooner than one full sound length after the one before it, which
    // rules out overlapping beeps.
    for (std::size_t i = 1; i < sound.plays.size(); ++i)
      EXPECT_GE(sound.plays[i].startedAt - sound.plays[i - 1].startedAt, sound.playSeconds);
  }
  EXPECT_EQ(sound.maxPlayingAtOnce, 1);
  EXPECT_EQ(sound.liveCount(), 0u);
  EXPECT_TRUE(host_.answers().empty());
}

class NotificationWithoutSoundTest : public NotificationTest {
 protected:
  NotificationWithoutSoundTest() : NotificationTest(false) {}
};

TEST_F(NotificationWithoutSoundTest, BeepWithoutItsSoundFilePlaysNothing) {
  // Even a valid count must give no play and no answer. The run loop is still advanced, so that a
  // play started late would be noticed.
  host_.post("b", "Notification", "beep", {2});
  host_.sim->runLoop->advance(10);
  EXPECT_TRUE(host_.sim->sound->plays.empty());
  EXPECT_TRUE(host_.answers().empty());
}

}  // namespace
}  // namespace tvl::test
