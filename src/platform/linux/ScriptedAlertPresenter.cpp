/*
 * Answers the GTK presenter's alert panels from a list prepared beforehand. parseList turns the
 * list's text into a queue; present hands each request on, then pairs the panel just opened with
 * the entry at the front of the queue, and a repeating timer presses the chosen button once that
 * panel is up. Notices pass straight through and use up no answer.
 */
#include "ScriptedAlertPresenter.h"

#include <charconv>

#include "platform/MainThread.h"

namespace tvl {

namespace {
constexpr std::chrono::milliseconds kLook{100};
}

std::deque<ScriptedAnswer> ScriptedAnswer::parseList(const std::string& list) {
  std::deque<ScriptedAnswer> answers;
  std::size_t start = 0;
  // "OK;;OK=Ann" gives two answers, as the empty entry between the semicolons is skipped. For the
  // last entry `end` becomes the list's size, so `start` moves one past it and the loop stops.
  while (start <= list.size()) {
    auto end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    if (!entry.empty()) {
      ScriptedAnswer answer;
      auto equals = entry.find('=');
      answer.button = entry.substr(0, equals);
      // "OK=" gives an empty text, while "OK" leaves the text unset. Only the first equals sign
      // splits, so the text may hold others.
      if (equals != std::string::npos) answer.text = entry.substr(equals + 1);
      answers.push_back(std::move(answer));
    }
    start = end + 1;
  }
  return answers;
}

ScriptedAlertPresenter::ScriptedAlertPresenter(std::shared_ptr<LinuxAlertPresenter> presenter,
                                               std::deque<ScriptedAnswer> answers,
                                               std::function<void(const std::string&)> report)
    : presenter_(std::move(presenter)), answers_(std::move(answers)), report_(std::move(report)) {}

std::string ScriptedAlertPresenter::describe(const AlertRequest& request) {
  std::string text = "\"" + request.title + "\" with the buttons";
  for (std::size_t i = 0; i < request.buttons.size(); ++i)
    text += (i ? ", " : " ") + std::to_string(i) + " \"" + request.buttons[i] + "\"";
  return request.buttons.empty() ? text + " none" : text;
}

bool ScriptedAlertPresenter::present(const AlertRequest& request,
                                     std::function<void(const AlertAnswer&)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  // A refused panel uses up no answer; the next one shown gets it.
  if (!presenter_->present(request, std::move(completion))) return false;
  std::erase_if(waits_, [](const GLibSource& wait) { return !wait.active(); });
  if (answers_.empty()) return true;
  answerWhenShown(presenter_->newestPanel(), answers_.front());
  answers_.pop_front();
  return true;
}

AlertPresenter::NoticeId ScriptedAlertPresenter::showNotice(const std::string& title,
                                                            const std::string& message) {
  TVL_ASSERT_MAIN_THREAD();
  return presenter_->showNotice(title, message);
}

void ScriptedAlertPresenter::dismissNotice(NoticeId notice) { presenter_->dismissNotice(notice); }

// Waits until the panel is on screen, then a moment more, as a person would.
void ScriptedAlertPresenter::answerWhenShown(std::weak_ptr<LinuxAlertPanel> weak,
                                             ScriptedAnswer answer) {
  // Returning true keeps the timer going, false ends it. The look that first finds the panel on
  // screen only notes it, and the press comes at the next, about 100 ms later. A panel that goes
  // away before then ends the wait, and its answer is spent.
  waits_.push_back(GLibSource::timeout(kLook, [this, weak, answer, seen = false]() mutable {
    auto panel = weak.lock();
    if (!panel) return false;
    if (!panel->isOnScreen()) return true;
    if (!seen) {
      seen = true;
      return true;
    }
    if (auto button = buttonFor(panel->request(), answer.button)) {
      panel->press(*button, answer.text);
    } else if (report_) {
      report_("ERROR: the answer \"" + answer.button + "\" matches no button of the panel " +
              describe(panel->request()) + "; it stays open");
    }
    return false;
  }));
}

// The last button of that title, else the button of that number.
std::optional<std::size_t> ScriptedAlertPresenter::buttonFor(const AlertRequest& request,
                                                             const std::string& button) {
  // The loop runs on after a match, so the last one wins. A title goes before a number: with the
  // buttons "1" and "0", the answer "0" gives index 1.
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < request.buttons.size(); ++i)
    if (request.buttons[i] == button) index = i;
  std::size_t number = 0;
  if (!index && std::from_chars(button.data(), button.data() + button.size(), number).ec == std::errc())
    index = number;
  // With two buttons, the answer "2" names none, and the caller reports it.
  if (index && *index >= request.buttons.size()) return std::nullopt;
  return index;
}

}  // namespace tvl
