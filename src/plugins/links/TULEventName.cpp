/*
 * Copies a command's first argument into an owned string; empty text passes through.
 */
#include "plugins/links/TULEventName.h"

namespace tvl {

std::optional<std::string> eventName(const TVLInvokedUrlCommand& command) {
  auto name = command.argumentAtIndex(0).string();
  if (!name) return std::nullopt;
  return std::string(*name);
}

}  // namespace tvl
