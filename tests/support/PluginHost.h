#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/TVLJSON.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/PageValue.h"
#include "support/TestApp.h"

namespace tvl::test {

// A host on the sim platform with one service, driven through the bridge as a page would.
class PluginHost {
 public:
  struct Answer {
    std::string callbackId;
    int status = 0;
    json message;  // null when the result had none
    bool keepCallback = false;
  };

  // `prepare` writes further files of the application folder before the host starts;
  // `configure` changes the platform's facilities before the host takes them.
  PluginHost(std::string service, const std::string& className,
             const std::function<void(TestApp&)>& prepare = {},
             const std::function<void(SimPlatform&)>& configure = {})
      : service_(std::move(service)) {
    app.writeConfig(
        "<preference name='TavolinWebViewEngine' value='TestEngine'/>\n"
        "<feature name='" +
        service_ + "'><param name='ios-package' value='" + className + "'/></feature>");
    app.write("www/index.html", "<html></html>");
    if (prepare) prepare(app);
    sim = std::make_unique<SimPlatform>(app.root());
    if (configure) configure(*sim);
    controller = std::make_unique<TVLViewController>(sim->platform);
    controller->view();
  }
  ~PluginHost() {
    sim->settle();
    controller.reset();
  }

  std::shared_ptr<TVLPlugin> plugin() { return controller->getCommandInstance(service_); }
  template <class P>
  std::shared_ptr<P> pluginAs() {
    return std::dynamic_pointer_cast<P>(plugin());
  }

  // Posts the command as the page would.
  void exec(const std::string& callbackId, const std::string& action, json arguments) {
    sim->webView()->postScriptMessage("tavolin",
                                      json::array({callbackId, service_, action, arguments}));
  }

  // Every answer evaluated in the page so far (after running what is due on the main loop).
  std::vector<Answer> answers() {
    sim->runLoop->runUntilIdle();
    std::vector<Answer> found;
    static const std::string marker = "nativeCallback('";
    for (const auto& evaluation : sim->webView()->evaluations) {
      const auto& script = evaluation.script;
      auto start = script.find(marker);
      if (start == std::string::npos) continue;
      start += marker.size();
      auto idEnd = script.find("',", start);
      auto statusEnd = script.find(',', idEnd + 2);
      auto tail = script.rfind(", 0)");
      Answer answer;
      answer.callbackId = script.substr(start, idEnd - start);
      answer.status = std::stoi(script.substr(idEnd + 2, statusEnd - idEnd - 2));
      answer.keepCallback = script[tail - 1] == '1';
      answer.message = pageValueOf(std::string_view(script).substr(statusEnd + 1, tail - 2 - statusEnd - 1));
      found.push_back(std::move(answer));
    }
    return found;
  }
  std::vector<Answer> answersTo(const std::string& callbackId) {
    std::vector<Answer> found;
    for (auto& answer : answers())
      if (answer.callbackId == callbackId) found.push_back(std::move(answer));
    return found;
  }

  TestApp app;
  std::unique_ptr<SimPlatform> sim;
  std::unique_ptr<TVLViewController> controller;

 private:
  std::string service_;
};

}  // namespace tvl::test
