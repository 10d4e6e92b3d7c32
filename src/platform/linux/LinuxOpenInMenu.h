#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "OpenPanels.h"
#include "platform/OpenInMenu.h"

namespace tvl {

// "Open with": the desktop's chooser of the applications that take the file's type; the one
// picked is launched with the file. The annotation has no place on a desktop and is dropped.
// Main thread only.
class LinuxOpenInMenu : public OpenInMenu {
 public:
  explicit LinuxOpenInMenu(std::function<GtkWindow*()> window);
  ~LinuxOpenInMenu() override;

  void present(const OpenInRequest& request, Delegate delegate) override;

 private:
  class Menu;

  std::function<GtkWindow*()> window_;
  OpenPanels<Menu> menus_;
};

}  // namespace tvl
