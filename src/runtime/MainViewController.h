#pragma once

#include "runtime/TVLViewController.h"

namespace tvl {

// The application's root controller: the launch view is opaque from the first moment.
class MainViewController : public TVLViewController {
 public:
  using TVLViewController::TVLViewController;
  void viewDidLoad() override;
};

}  // namespace tvl
