#pragma once

#include <string>

#include "runtime/TVLPlugin.h"

namespace tvl {

// Stands in for a service whose module could not give its class: every call is answered with
// the reason, so that no caller waits for an answer that cannot come.
class TVLUnavailableService : public TVLPlugin {
 public:
  explicit TVLUnavailableService(std::string reason) : reason_(std::move(reason)) {}

 protected:
  bool performUnlistedAction(const std::string& selector, const TVLInvokedUrlCommand& command) override;

 private:
  std::string reason_;
};

}  // namespace tvl
