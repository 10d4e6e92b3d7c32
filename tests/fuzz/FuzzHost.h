#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/TestApp.h"

namespace tvl::fuzz {

// One host on the simulated platform for the whole fuzzing run: the real engine serving the
// site over the "app" scheme, every service, a plugin that echoes its arguments back ("Echo"),
// no HTTP (nothing a fuzzer writes reaches the network) and a silent log.
class FuzzHost {
 public:
  // The text of a file beside the site that only "/_app_file_" URLs may serve.
  static constexpr const char* OutsideSecret = "outside the site";

  static FuzzHost& shared();

  TVLViewController& controller() { return *controller_; }
  SimPlatform& sim() { return *sim_; }
  SimWebView& webView() { return *sim_->webView(); }
  const std::filesystem::path& appRoot() const { return app_.root(); }
  // Posts [callbackId, service, action, arguments] as the page would.
  void call(const std::string& service, const std::string& action, const json& arguments);
  // Runs everything that the input set off, and forgets what the page was sent and shown.
  void settle();

 private:
  FuzzHost();

  test::TestApp app_;
  std::unique_ptr<SimPlatform> sim_;
  std::unique_ptr<TVLViewController> controller_;
};

}  // namespace tvl::fuzz
