#pragma once

#include "runtime/TVLPlugin.h"

namespace tvl {

// The benchmark's service: answers what it is sent, fetches the page's queued commands, and
// tells the resident memory of the host and its web processes.
class BenchEcho : public TVLPlugin {
 public:
  BenchEcho();
  void echo(const TVLInvokedUrlCommand& command);
  void drain(const TVLInvokedUrlCommand& command);
  // Argument "mark" resets the peaks and answers the current sizes; "peak" answers the peaks.
  void memory(const TVLInvokedUrlCommand& command);
};

}  // namespace tvl
