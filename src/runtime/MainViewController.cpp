/*
 * Lets the base controller load first, then makes the launch view, if there is one, fully opaque.
 */
#include "runtime/MainViewController.h"

namespace tvl {

void MainViewController::viewDidLoad() {
  TVLViewController::viewDidLoad();
  if (auto launch = launchView()) launch->setAlpha(1);
}

}  // namespace tvl
