#pragma once

#include <optional>
#include <string>

#include "runtime/TVLInvokedUrlCommand.h"

namespace tvl {

// The event name a subscription names: argument 0 when it is a string.
std::optional<std::string> eventName(const TVLInvokedUrlCommand& command);

}  // namespace tvl
