/*
 * Hands the stored wishes to the platform together; unset ones go out as not hidden and style 0.
 */
#include "plugins/statusbar/TVLViewControllerStatusBar.h"

#include "platform/StatusBar.h"

namespace tvl {

void TVLViewControllerStatusBar::setNeedsStatusBarAppearanceUpdate(StatusBar& statusBar) const {
  statusBar.setNeedsStatusBarAppearanceUpdate(prefersStatusBarHidden(), preferredStatusBarStyle());
}

}  // namespace tvl
