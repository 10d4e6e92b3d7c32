#pragma once

#include <functional>
#include <vector>

#include "platform/AlertPresenter.h"

namespace tvl {

// Records each alert; a test presses its buttons.
class SimAlertPresenter : public AlertPresenter {
 public:
  struct Shown {
    AlertRequest request;
    std::function<void(const AlertAnswer&)> completion;
    bool answered = false;
    // Stacked alerts: how many alerts were open below this one when it was presented, and the
    // end of its presentation while that is still to come.
    std::size_t presentedOver = 0;
    std::function<void()> presented;
  };
  struct Notice {
    std::string title;
    std::string message;
    bool dismissed = false;
  };

  bool present(const AlertRequest& request,
               std::function<void(const AlertAnswer&)> completion) override;

  // Presses button `buttonIndex` of alert `alert` (in presentation order), with the text field
  // holding `text` (its initial text when not given).
  void press(std::size_t alert, std::size_t buttonIndex,
             std::optional<std::string> text = std::nullopt);
  // Closes alert `alert` without a button, as Escape or the window's close button does.
  void dismiss(std::size_t alert);
  // The alerts not answered yet.
  std::size_t openCount() const;

  bool canPresent = true;
  std::vector<Shown> shown;

  bool offersModernAlerts() const override { return modernAlerts; }
  bool presentStacked(const AlertRequest& request,
                      std::function<void(const AlertAnswer&)> completion,
                      std::function<void()> presented) override;
  // Ends the presentation of alert `alert` (when presentations do not end at once).
  void finishPresentation(std::size_t alert);
  NoticeId showNotice(const std::string& title, const std::string& message) override;
  void dismissNotice(NoticeId notice) override;

  bool modernAlerts = true;
  bool presentationsEndAtOnce = true;
  std::vector<Notice> notices;  // a notice's id is its index plus one

 private:
  void answer(std::size_t alert, std::optional<std::size_t> buttonIndex,
              std::optional<std::string> text);
};

}  // namespace tvl
