#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

// A native alert: a title, a message, buttons in order and, for prompts, one text field.
struct AlertRequest {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::optional<std::string> textFieldText;
  // Selects all of the text field's text once the alert is on screen.
  bool selectsTextOnPresent = false;
};

struct AlertAnswer {
  // Into AlertRequest::buttons; none when the alert was closed without a button (Escape, the
  // window's close button).
  std::optional<std::size_t> buttonIndex;
  std::string text;  // the text field's text, for prompts
};

// Shows alerts over the application's window. Main thread only.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // False when nothing can be presented now; the completion then never runs. Otherwise the
  // completion runs once, on the main thread, after a button was pressed.
  virtual bool present(const AlertRequest& request,
                       std::function<void(const AlertAnswer&)> completion) = 0;

  // Alerts that stack: each is presented over whatever is on top, `presented` runs on the main
  // thread once its presentation has finished. Where this is false only `present` exists.
  virtual bool offersModernAlerts() const { return false; }
  virtual bool presentStacked(const AlertRequest& request,
                              std::function<void(const AlertAnswer&)> completion,
                              std::function<void()> presented) {
    if (!present(request, std::move(completion))) return false;
    if (presented) presented();
    return true;
  }
  // A buttonless notice that only the host takes away again.
  using NoticeId = std::uint64_t;
  virtual NoticeId showNotice(const std::string& title, const std::string& message) {
    (void)title;
    (void)message;
    return 0;
  }
  virtual void dismissNotice(NoticeId notice) { (void)notice; }
};

}  // namespace tvl
