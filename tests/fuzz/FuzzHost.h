#pragma once

#include <memory>

#include "platform/sim/SimPlatform.h"
#include "runtime/TVLViewController.h"
#include "support/TestApp.h"

namespace tvl::fuzz {

// One host on the simulated platform for the whole fuzzing run: the test engine, a plugin that
// echoes its arguments back ("Echo"), and a silent log.
class FuzzHost {
 public:
  static FuzzHost& shared();

  TVLViewController& controller() { return *controller_; }
  SimPlatform& sim() { return *sim_; }
  SimWebView& webView() { return *sim_->webView(); }
  // Runs everything that the input set off, and forgets what the page was sent.
  void settle();

 private:
  FuzzHost();

  test::TestApp app_;
  std::unique_ptr<SimPlatform> sim_;
  std::unique_ptr<TVLViewController> controller_;
};

}  // namespace tvl::fuzz
