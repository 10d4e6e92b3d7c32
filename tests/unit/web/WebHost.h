#pragma once

#include <memory>

#include "support/SimHost.h"
#include "web/TVLWebViewEngine.h"

namespace tvl::test {

// The sim host with the engine the controller creates by default, over a site
// (www/index.html), with the log captured. Write further files before `start`.
class WebHost : public SimHost {
 public:
  WebHost()
      : SimHost({.info = R"({"CFBundleDisplayName": "Tavola"})",
                 .site = "<p>start</p>",
                 .testEngine = false,
                 .captureLog = true,
                 .start = false}) {}

  std::shared_ptr<TVLWebViewEngine> engine() const { return SimHost::engine<TVLWebViewEngine>(); }
};

}  // namespace tvl::test
