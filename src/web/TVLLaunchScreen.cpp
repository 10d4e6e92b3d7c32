/*
 * Maps the page's "show:" and "hide:" commands to showLaunchScreen with true or false; their
 * arguments are ignored, and without a view controller both do nothing.
 */
#include "web/TVLLaunchScreen.h"

#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLLaunchScreen)

TVLLaunchScreen::TVLLaunchScreen() {
  defineActions<TVLLaunchScreen>(
      {{"show:", &TVLLaunchScreen::show}, {"hide:", &TVLLaunchScreen::hide}});
}

void TVLLaunchScreen::show(const TVLInvokedUrlCommand&) {
  if (viewController()) viewController()->showLaunchScreen(true);
}

void TVLLaunchScreen::hide(const TVLInvokedUrlCommand&) {
  if (viewController()) viewController()->showLaunchScreen(false);
}

}  // namespace tvl
