#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/AlertPresenter.h"
#include "platform/linux/OpenPanels.h"

namespace tvl {

// A choice made for a panel without a person: the button's title (or its index) and, for
// prompts, the text typed first.
struct ScriptedAnswer {
  std::string button;
  std::optional<std::string> text;

  // "OK;Cancel;OK=Ann": one answer per panel, in the order panels are shown.
  static std::deque<ScriptedAnswer> parseList(const std::string& list);
};

// Alerts as modal GTK windows over the application's window. With scripted answers, each
// panel is answered once it is really on screen, which end-to-end tests rely on.
// Main thread only.
class LinuxAlertPresenter : public AlertPresenter {
 public:
  explicit LinuxAlertPresenter(std::function<GtkWindow*()> parentWindow,
                               std::deque<ScriptedAnswer> answers = {});
  ~LinuxAlertPresenter() override;

  bool present(const AlertRequest& request,
               std::function<void(const AlertAnswer&)> completion) override;

 private:
  class Panel;

  std::function<GtkWindow*()> parentWindow_;
  std::deque<ScriptedAnswer> answers_;
  OpenPanels<Panel> panels_;
};

}  // namespace tvl
