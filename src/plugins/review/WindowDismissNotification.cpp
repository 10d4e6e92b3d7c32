#include "plugins/review/WindowDismissNotification.h"

#include "platform/MainThread.h"

namespace tvl {

void WindowDismissNotification::handle(const WindowEvent& event) {
  TVL_ASSERT_MAIN_THREAD();
  if (event.kind == WindowEvent::Closed) {
    windowDidClose(event.window);
  } else {
    setWindowLevel_startMonitor(event.window, event.description);
  }
}

void WindowDismissNotification::setWindowLevel_startMonitor(std::uintptr_t window,
                                                           const std::string& description) {
  TVL_ASSERT_MAIN_THREAD();
  if (description.find(ReviewWindowDescriptionMarker) == std::string::npos) return;
  auto monitor = std::make_unique<MonitorObject>(window, center_);
  // The earlier monitor goes only after the new one exists, as a replaced attachment does.
  std::swap(monitors_[window], monitor);
}

}  // namespace tvl
