/*
 * Answers a command, whatever its selector, with an error result that carries the stored reason,
 * then returns true.
 */
#include "runtime/TVLUnavailableService.h"

namespace tvl {

bool TVLUnavailableService::performUnlistedAction(const std::string&, const TVLInvokedUrlCommand& command) {
  sendPluginResult(TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, reason_),
                   command.callbackId());
  return true;
}

}  // namespace tvl
