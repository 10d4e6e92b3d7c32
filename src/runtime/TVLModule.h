#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/TVLPlugin.h"

// The version of what a service module shares with the host: the classes of these headers and
// the libraries they use. It goes up with every change that breaks modules built before it.
#define TAVOLIN_SDK_ABI 1

namespace tvl {

// The plugin classes a service module offers, handed to its entry when the host loads it.
class TVLModuleServices {
 public:
  using Constructor = std::function<std::shared_ptr<TVLPlugin>()>;

  // Offers class P under `className`, the name config.xml's "ios-package" param gives.
  template <class P>
  void add(std::string className) {
    classes_.emplace_back(std::move(className),
                          [] { return std::static_pointer_cast<TVLPlugin>(std::make_shared<P>()); });
  }

  const std::vector<std::pair<std::string, Constructor>>& classes() const { return classes_; }

 private:
  std::vector<std::pair<std::string, Constructor>> classes_;
};

}  // namespace tvl

// The entry of a service module, once in one of its files, followed by the body that adds its
// classes: TVL_SERVICE_MODULE(services) { services.add<Notes>("Notes"); }
// The host reads the module's version before it calls the entry.
#define TVL_SERVICE_MODULE(services)                                                      \
  extern "C" __attribute__((visibility("default"))) const int tavolin_sdk_abi = TAVOLIN_SDK_ABI; \
  extern "C" __attribute__((visibility("default"))) void tavolin_register_services(        \
      ::tvl::TVLModuleServices& services)
