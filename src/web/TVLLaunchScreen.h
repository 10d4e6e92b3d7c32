#pragma once

#include "runtime/TVLPlugin.h"

namespace tvl {

// Lets the page show and hide the launch view itself.
class TVLLaunchScreen : public TVLPlugin {
 public:
  TVLLaunchScreen();

  void show(const TVLInvokedUrlCommand& command);
  void hide(const TVLInvokedUrlCommand& command);
};

}  // namespace tvl
