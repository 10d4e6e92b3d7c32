#pragma once

#include <memory>

#include "runtime/TVLPlugin.h"

namespace tvl {

struct ToastState;

// Short messages in a bubble over the page, with "touch" and "hide" events.
class Toast : public TVLPlugin {
 public:
  Toast();

  void show(const TVLInvokedUrlCommand& command);
  void hide(const TVLInvokedUrlCommand& command);

 private:
  std::shared_ptr<ToastState> state_;
};

}  // namespace tvl
