#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/ReviewController.h"
#include "plugins/review/MonitorObject.h"

namespace tvl {

// Watches the windows the system shows: each one whose description marks it as the review
// prompt's window gets a monitor while it exists. Main thread only.
class WindowDismissNotification {
 public:
  explicit WindowDismissNotification(std::shared_ptr<NotificationCenter> center)
      : center_(std::move(center)) {}

  void handle(const WindowEvent& event);
  // A level change of `window`: a new monitor replaces, and so releases, an earlier one.
  void setWindowLevel_startMonitor(std::uintptr_t window, const std::string& description);
  void windowDidClose(std::uintptr_t window) { monitors_.erase(window); }

 private:
  std::shared_ptr<NotificationCenter> center_;
  std::map<std::uintptr_t, std::unique_ptr<MonitorObject>> monitors_;
};

}  // namespace tvl
