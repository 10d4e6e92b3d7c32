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
  };

  bool present(const AlertRequest& request,
               std::function<void(const AlertAnswer&)> completion) override;

  // Presses button `buttonIndex` of alert `alert` (in presentation order), with the text field
  // holding `text` (its initial text when not given).
  void press(std::size_t alert, std::size_t buttonIndex,
             std::optional<std::string> text = std::nullopt);
  // The alerts not answered yet.
  std::size_t openCount() const;

  bool canPresent = true;
  std::vector<Shown> shown;
};

}  // namespace tvl
