/*
 * Gives a benchmark page three actions: one returns its first argument, one has the command queue
 * fetch what the page has queued, and one reports process memory. Echo and memory reply through
 * the command delegate under the caller's callback id, while drain sends no reply itself.
 */
#include "BenchEcho.h"

#include "ProcessMemory.h"
#include "runtime/TVLCommandDelegate.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLPluginResult.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(BenchEcho)

BenchEcho::BenchEcho() {
  defineActions<BenchEcho>({{"echo:", &BenchEcho::echo},
                            {"drain:", &BenchEcho::drain},
                            {"memory:", &BenchEcho::memory}});
}

void BenchEcho::echo(const TVLInvokedUrlCommand& command) {
  commandDelegate()->sendPluginResult(TVLPluginResult(TVLResultStatus_OK, command.argumentAtIndex(0).value()),
                                      command.callbackId());
}

void BenchEcho::drain(const TVLInvokedUrlCommand&) {
  if (viewController()) viewController()->commandQueue()->fetchCommandsFromJs();
}

void BenchEcho::memory(const TVLInvokedUrlCommand& command) {
  // Whatever does not equal "mark" reads the peaks and leaves them as they are.
  bool mark = command.argumentAtIndex(0).string() == "mark";
  commandDelegate()->sendPluginResult(
      TVLPluginResult(TVLResultStatus_OK, mark ? bench::markMemory() : bench::peakMemory()),
      command.callbackId());
}

}  // namespace tvl
