#pragma once

#include "runtime/TVLPlugin.h"

namespace tvl {

// Writes the page's log lines to the system log.
class TVLLogger : public TVLPlugin {
 public:
  TVLLogger();

  // Arguments: the level, then the message.
  void logLevel(const TVLInvokedUrlCommand& command);
};

}  // namespace tvl
