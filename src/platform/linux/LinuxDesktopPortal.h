#pragma once

#include <gtk/gtk.h>
#include <libportal/portal.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "LinuxHandles.h"

namespace tvl {

using XdpParentPtr = GOwned<XdpParent, xdp_parent_free>;

// The desktop's portal service, shared by the facilities that hand work to it (mail, location).
class LinuxDesktopPortal {
 public:
  explicit LinuxDesktopPortal(std::function<GtkWindow*()> window) : window_(std::move(window)) {}

  // Whether the portal answers for `interface` ("org.freedesktop.portal.Email"); asked of the
  // session bus once per interface. Any thread.
  bool offers(const std::string& interface) const;
  // Created on first use. Main thread only.
  XdpPortal* portal();
  // The application's window as the portal's dialogs' parent; null without a window.
  XdpParentPtr newParent() const;

 private:
  std::function<GtkWindow*()> window_;
  GRef<XdpPortal> portal_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, bool> offers_;
};

}  // namespace tvl
