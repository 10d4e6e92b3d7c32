#pragma once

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
};

struct AlertAnswer {
  std::size_t buttonIndex = 0;  // into AlertRequest::buttons
  std::string text;             // the text field's text, for prompts
};

// Shows alerts over the application's window. Main thread only.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // False when nothing can be presented now; the completion then never runs. Otherwise the
  // completion runs once, on the main thread, after a button was pressed.
  virtual bool present(const AlertRequest& request,
                       std::function<void(const AlertAnswer&)> completion) = 0;
};

}  // namespace tvl
