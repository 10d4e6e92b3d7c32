/*
 * Presents each alert as its own panel, held in panels_ until the panel reports that it is done.
 */
#include "LinuxAlertPresenter.h"

#include "platform/MainThread.h"

namespace tvl {

LinuxAlertPresenter::LinuxAlertPresenter(std::function<GtkWindow*()> parentWindow)
    : parentWindow_(std::move(parentWindow)) {}

bool LinuxAlertPresenter::present(const AlertRequest& request,
                                  std::function<void(const AlertAnswer&)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  GtkWindow* parent = parentWindow_ ? parentWindow_() : nullptr;
  // Without a window to sit over, nothing is shown and the completion is not called.
  if (!parent) return false;
  panels_.add(std::make_shared<LinuxAlertPanel>(
      parent, request, std::move(completion),
      [this](const LinuxAlertPanel* panel) { panels_.release(panel); }));
  return true;
}

}  // namespace tvl
