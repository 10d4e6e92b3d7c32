/*
 * Implements a service whose answers follow directly from its arguments, so that a test can
 * foretell them. The constructor ties the action names to the methods; each method reads argument
 * 0 and sends its results through the command delegate to the callback id of the command.
 * resultOf() picks the kind of result for the two echo actions, while count() and fail() build
 * theirs directly.
 */
#include "E2EEcho.h"

#include "runtime/TVLCommandDelegate.h"
#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLPluginResult.h"

namespace tvl {

TVL_REGISTER_PLUGIN(E2EEcho)

namespace {

// The order of the tests matters: is_number() also holds for integers, so they are picked out
// first. 42 goes out as an integer and 42.5 as a double; null matches none of the tests and gives
// an OK without a message.
TVLPluginResult resultOf(const json& value) {
  if (value.is_binary())
    return TVLPluginResult::resultWithStatusMessageAsArrayBuffer(TVLResultStatus_OK, value.get_binary());
  if (value.is_string()) return TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, value);
  if (value.is_boolean()) return TVLPluginResult::resultWithStatusMessageAsBool(TVLResultStatus_OK, value);
  if (value.is_number_integer())
    return TVLPluginResult::resultWithStatusMessageAsNSInteger(TVLResultStatus_OK, value);
  if (value.is_number()) return TVLPluginResult::resultWithStatusMessageAsDouble(TVLResultStatus_OK, value);
  if (value.is_array()) return TVLPluginResult::resultWithStatusMessageAsArray(TVLResultStatus_OK, value);
  if (value.is_object()) return TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK, value);
  return TVLPluginResult::resultWithStatus(TVLResultStatus_OK);
}

}  // namespace

E2EEcho::E2EEcho() {
  defineActions<E2EEcho>({{"echo:", &E2EEcho::echo},
                          {"count:", &E2EEcho::count},
                          {"echoInBackground:", &E2EEcho::echoInBackground},
                          {"fail:", &E2EEcho::fail}});
}

void E2EEcho::echo(const TVLInvokedUrlCommand& command) {
  commandDelegate()->sendPluginResult(resultOf(command.argumentAtIndex(0).value()), command.callbackId());
}

void E2EEcho::count(const TVLInvokedUrlCommand& command) {
  // A missing or non-integer argument counts as 0, which sends "done" alone; 3 sends 1, 2, 3 and
  // "done".
  int times = int(command.argumentAtIndex(0).integer().value_or(0));
  for (int i = 1; i <= times; ++i) {
    auto result = TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK, i);
    // Without this the callback would be finished by the first number, and the later ones would
    // have nowhere to go.
    result.setKeepCallbackAsBool(true);
    commandDelegate()->sendPluginResult(result, command.callbackId());
  }
  commandDelegate()->sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, "done"), command.callbackId());
}

void E2EEcho::echoInBackground(const TVLInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  // The value and the id are copied because the command is only borrowed and may be gone when the
  // background work runs.
  json value = command.argumentAtIndex(0).value();
  auto callbackId = command.callbackId();
  delegate->runInBackground([delegate, value, callbackId] {
    delegate->sendPluginResult(resultOf(value), callbackId);
  });
}

void E2EEcho::fail(const TVLInvokedUrlCommand& command) {
  // A message that is not a string is replaced by "failed", just like a missing one.
  auto message = command.argumentAtIndex(0, "failed").value();
  commandDelegate()->sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error,
                                                       message.is_string() ? message.get<std::string>() : "failed"),
      command.callbackId());
}

}  // namespace tvl
