#include "web/TVLLogger.h"

#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLLogger)

namespace {

// Strings as they are; any other value as its JSON text.
std::string text(const TVLArgument& value) {
  if (auto text = value.string()) return std::string(*text);
  if (value.isNull()) return "";
  return value.value().dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

TVLLogger::TVLLogger() {
  defineActions<TVLLogger>({{"logLevel:", &TVLLogger::logLevel}});
}

void TVLLogger::logLevel(const TVLInvokedUrlCommand& command) {
  std::string level = text(command.argumentAtIndex(0));
  std::string message = text(command.argumentAtIndex(1));
  // Every page line carries its level, LOG too, so that it reads apart from the host's own.
  TVLLog("{}: {}", level, message);
}

}  // namespace tvl
