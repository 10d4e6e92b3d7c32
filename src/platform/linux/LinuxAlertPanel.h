#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LinuxHandles.h"
#include "platform/AlertPresenter.h"

namespace tvl {

// One alert as a modal GTK window: the title, the message, the text field of a prompt and a
// button per answer. Escape and the window's close button answer without a button. Main thread
// only.
class LinuxAlertPanel {
 public:
  // `closed` runs once the completion has run; the panel's own handler is still running then.
  LinuxAlertPanel(GtkWindow* parent, const AlertRequest& request,
                  std::function<void(const AlertAnswer&)> completion,
                  std::function<void(const LinuxAlertPanel*)> closed);
  ~LinuxAlertPanel();
  LinuxAlertPanel(const LinuxAlertPanel&) = delete;
  LinuxAlertPanel& operator=(const LinuxAlertPanel&) = delete;

  const AlertRequest& request() const { return request_; }
  bool isOnScreen() const;
  // Types `text` into a prompt's field and clicks the button, as a person would.
  void press(std::size_t button, const std::optional<std::string>& text);

 private:
  GtkWidget* content();
  void closeOnEscape();
  void answer(std::optional<std::size_t> button);

  AlertRequest request_;
  std::function<void(const AlertAnswer&)> completion_;
  std::function<void(const LinuxAlertPanel*)> closed_;
  GRef<GtkWidget> window_;
  GtkWidget* entry_ = nullptr;
  std::vector<GtkWidget*> buttons_;
  std::vector<SignalConnection> connections_;
};

}  // namespace tvl
