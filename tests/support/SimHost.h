#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/TVLJSON.h"
#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/TestApp.h"

namespace tvl::test {

// A host view controller over the sim platform with its view loaded, and a page that calls
// services through the bridge and reads the answers the host evaluated in it.
class SimHost {
 public:
  struct Answer {
    std::string callbackId;
    int status = 0;
    json message;
    bool keepCallback = false;
  };

  // `features` maps service names to plugin classes; `elements` go into config.xml as they are.
  explicit SimHost(const std::map<std::string, std::string>& features,
                   const std::string& elements = "", const json& info = json::object());
  ~SimHost();

  // Posts [callbackId, service, action, arguments] as the page would, then settles.
  void call(const std::string& callbackId, const std::string& service, const std::string& action,
            json arguments = json::array());
  // Every answer so far, in the order the page received them.
  std::vector<Answer> answers() const;
  std::vector<Answer> answersFor(const std::string& callbackId) const;
  void settle() { sim->settle(); }

  template <class P>
  std::shared_ptr<P> plugin(const std::string& service) {
    return std::dynamic_pointer_cast<P>(controller->getCommandInstance(service));
  }

  TestApp app;
  std::unique_ptr<SimPlatform> sim;
  std::unique_ptr<TVLViewController> controller;
};

}  // namespace tvl::test
