#include "BenchEcho.h"

#include "runtime/TVLCommandDelegate.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLPluginResult.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(BenchEcho)

BenchEcho::BenchEcho() {
  defineActions<BenchEcho>({{"echo:", &BenchEcho::echo}, {"drain:", &BenchEcho::drain}});
}

void BenchEcho::echo(const TVLInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0, 0);
  commandDelegate()->sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsNSInteger(TVLResultStatus_OK,
                                                          value.is_number_integer() ? value.get<std::int64_t>() : 0),
      command.callbackId());
}

void BenchEcho::drain(const TVLInvokedUrlCommand&) {
  if (viewController()) viewController()->commandQueue()->fetchCommandsFromJs();
}

}  // namespace tvl
