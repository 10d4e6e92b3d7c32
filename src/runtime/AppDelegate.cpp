#include "runtime/AppDelegate.h"

#include "runtime/MainViewController.h"

namespace tvl {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const json& options) {
  setViewController(std::make_shared<MainViewController>(platform()));
  return TVLAppDelegate::applicationDidFinishLaunchingWithOptions(options);
}

}  // namespace tvl
