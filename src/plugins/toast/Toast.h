#pragma once

#include "runtime/TVLPlugin.h"

namespace tvl {

// Short messages in a bubble over the page, with "touch" and "hide" events.
class Toast : public TVLPlugin {
 public:
  Toast();

  void show(const TVLInvokedUrlCommand& command);
  void hide(const TVLInvokedUrlCommand& command);
};

}  // namespace tvl
