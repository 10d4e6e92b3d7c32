/*
 * Keeps a record of each alert and notice instead of showing it. An alert's index in `shown` is
 * the handle by which a test answers it or ends its presentation; records are never removed, so
 * indexes stay valid. Pressing and dismissing share one path, which runs the completion.
 */
#include "SimAlertPresenter.h"

#include <algorithm>

#include "platform/MainThread.h"

namespace tvl {

bool SimAlertPresenter::present(const AlertRequest& request,
                                std::function<void(const AlertAnswer&)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  if (!canPresent) return false;
  // Counted before the new record is added: the first alert gets 0, a second over it 1.
  shown.push_back(Shown{request, std::move(completion), false, openCount(), nullptr});
  return true;
}

void SimAlertPresenter::press(std::size_t alert, std::size_t buttonIndex,
                              std::optional<std::string> text) {
  answer(alert, buttonIndex, std::move(text));
}

void SimAlertPresenter::dismiss(std::size_t alert) { answer(alert, std::nullopt, std::nullopt); }

void SimAlertPresenter::answer(std::size_t alert, std::optional<std::size_t> buttonIndex,
                               std::optional<std::string> text) {
  // An unknown index or a repeated answer is ignored, so a completion runs at most once.
  if (alert >= shown.size() || shown[alert].answered) return;
  auto& entry = shown[alert];
  // Marked first, so that an alert presented by the completion does not count this one as open.
  entry.answered = true;
  // The text given, else the field's initial text, else an empty one; a dismissal carries it too.
  AlertAnswer answer{buttonIndex, text.value_or(entry.request.textFieldText.value_or(""))};
  // The completion may present further alerts, which grows `shown`.
  auto completion = entry.completion;
  if (completion) completion(answer);
}

bool SimAlertPresenter::presentStacked(const AlertRequest& request,
                                       std::function<void(const AlertAnswer&)> completion,
                                       std::function<void()> presented) {
  TVL_ASSERT_MAIN_THREAD();
  if (!canPresent) return false;
  shown.push_back(Shown{request, std::move(completion), false, openCount(), std::move(presented)});
  if (presentationsEndAtOnce) finishPresentation(shown.size() - 1);
  return true;
}

void SimAlertPresenter::finishPresentation(std::size_t alert) {
  if (alert >= shown.size() || !shown[alert].presented) return;
  // Moved out and cleared before the call, so it runs once even if the callback comes back here or
  // grows `shown`.
  auto presented = std::move(shown[alert].presented);
  shown[alert].presented = nullptr;
  presented();
}

AlertPresenter::NoticeId SimAlertPresenter::showNotice(const std::string& title,
                                                       const std::string& message) {
  TVL_ASSERT_MAIN_THREAD();
  notices.push_back(Notice{title, message, false});
  // The size after adding is the id, so 0 names no notice.
  return notices.size();
}

void SimAlertPresenter::dismissNotice(NoticeId notice) {
  TVL_ASSERT_MAIN_THREAD();
  if (notice >= 1 && notice <= notices.size()) notices[notice - 1].dismissed = true;
}

std::size_t SimAlertPresenter::openCount() const {
  return static_cast<std::size_t>(
      std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return !s.answered; }));
}

}  // namespace tvl
