#pragma once

#include "runtime/TVLPlugin.h"

namespace tvl {

// A service that only end-to-end tests configure: it answers with what it was sent, once, or
// several times on a kept callback, or with an error.
class E2EEcho : public TVLPlugin {
 public:
  E2EEcho();
  // Answers argument 0 as it came.
  void echo(const TVLInvokedUrlCommand& command);
  // Answers 1..n (argument 0) on a kept callback, then "done" without keeping it.
  void count(const TVLInvokedUrlCommand& command);
  // Answers argument 0 from the background queue.
  void echoInBackground(const TVLInvokedUrlCommand& command);
  // Fails with argument 0 as the message.
  void fail(const TVLInvokedUrlCommand& command);
};

}  // namespace tvl
