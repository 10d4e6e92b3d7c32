#pragma once

#include <memory>
#include <string>

#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/LogCapture.h"
#include "support/TestApp.h"
#include "web/TVLWebViewEngine.h"

namespace tvl::test {

// A host over an application folder with a site (www/index.html) and the engine as the
// controller creates it by default. Write extra files before `start`.
struct WebHost {
  TestApp app;
  LogCapture log;
  std::unique_ptr<SimPlatform> sim;
  std::unique_ptr<TVLViewController> controller;

  WebHost() {
    app.write("www/index.html", "<p>start</p>");
    app.write("Info.json", R"({"CFBundleDisplayName": "Tavola"})");
  }

  // Loads the controller's view with config.xml holding `elements`.
  void start(const std::string& elements = "") {
    app.writeConfig(elements);
    sim = std::make_unique<SimPlatform>(app.root());
    controller = std::make_unique<TVLViewController>(sim->platform);
    controller->view();
  }

  std::shared_ptr<TVLWebViewEngine> engine() const {
    return std::dynamic_pointer_cast<TVLWebViewEngine>(controller->webViewEngine());
  }
  std::shared_ptr<SimWebView> webView() const {
    return std::dynamic_pointer_cast<SimWebView>(controller->webView());
  }
  std::string sitePath(const std::string& relative) const {
    return (app.root() / "www" / relative).string();
  }
};

// The config.xml element that maps a service to a class, created at start-up.
inline std::string startupFeature(const std::string& service, const std::string& className) {
  return "<feature name='" + service + "'><param name='ios-package' value='" + className +
         "'/><param name='onload' value='true'/></feature>";
}

inline std::string preference(const std::string& name, const std::string& value) {
  return "<preference name='" + name + "' value='" + value + "'/>";
}

}  // namespace tvl::test
