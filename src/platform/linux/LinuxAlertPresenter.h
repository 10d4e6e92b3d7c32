#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "LinuxAlertPanel.h"
#include "OpenPanels.h"
#include "platform/AlertPresenter.h"

namespace tvl {

// Alerts as modal GTK windows over the application's window. Main thread only.
class LinuxAlertPresenter : public AlertPresenter {
 public:
  explicit LinuxAlertPresenter(std::function<GtkWindow*()> parentWindow);

  bool present(const AlertRequest& request,
               std::function<void(const AlertAnswer&)> completion) override;

  // The panel presented last, while it is open.
  std::weak_ptr<LinuxAlertPanel> newestPanel() const { return panels_.newest(); }

 private:
  std::function<GtkWindow*()> parentWindow_;
  OpenPanels<LinuxAlertPanel> panels_;
};

}  // namespace tvl
