#pragma once

#include "runtime/TVLPlugin.h"

namespace tvl {

// The benchmark's service: answers what it is sent, and fetches the page's queued commands.
class BenchEcho : public TVLPlugin {
 public:
  BenchEcho();
  void echo(const TVLInvokedUrlCommand& command);
  void drain(const TVLInvokedUrlCommand& command);
};

}  // namespace tvl
