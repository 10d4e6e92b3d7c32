/*
 * Treats a missing event name like one of the wrong type: the null default fails the string check
 * and yields nothing.
 */
#include "plugins/links/TULInvokedUrlCommand.h"

namespace tvl {

std::optional<std::string> eventName(const TVLInvokedUrlCommand& command) {
  json name = command.argumentAtIndex(0, nullptr, TVLArgumentKind::String);
  if (!name.is_string()) return std::nullopt;
  return name.get<std::string>();
}

}  // namespace tvl
