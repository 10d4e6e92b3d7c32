/*
 * Implements a plugin whose actions leave traces a test can inspect, the process-wide journal they
 * write to, and the host options that map it to a service. The constructor ties action names to
 * members; an action then journals a text, answers its callback id, hands a script to the delegate
 * or throws. The journal and the construction counter are static and outlive a host. RecorderHost
 * clears the journal, but not the counter, before its base is built, so start-ups during that
 * construction stay in the journal.
 */
#include "Recorder.h"

#include <stdexcept>
#include <thread>

#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl::test {

TVL_REGISTER_PLUGIN(Recorder)

std::vector<std::string>& journal() {
  static std::vector<std::string> entries;
  return entries;
}

std::vector<std::string> actions() {
  std::vector<std::string> done;
  // A search from position 0 matches only at the very start, so a recorded text with "init "
  // further in is kept, while one beginning with it is dropped too.
  for (const auto& entry : journal())
    if (entry.rfind("init ", 0) != 0) done.push_back(entry);
  return done;
}

int Recorder::constructed = 0;

Recorder::Recorder() {
  ++constructed;
  defineActions<Recorder>({{"record:", &Recorder::record},
                           {"answer:", &Recorder::answer},
                           {"answerInBackground:", &Recorder::answerInBackground},
                           {"evalJs:", &Recorder::evalJs},
                           {"fail:", &Recorder::fail},
                           {"nest:", &Recorder::nest}});
}

void Recorder::pluginInitialize() {
  ++initializations;
  wiredAtInitialize = viewController() && commandDelegate();
  engineSetAtInitialize = viewController() && viewController()->webViewEngine();
  // With any other kind of web view the cast gives null and the count stays 0.
  if (auto web = std::dynamic_pointer_cast<SimWebView>(webView()))
    loadsAtInitialize = web->loads.size();
  journal().push_back("init " + className());
}

void Recorder::dispose() {
  // Read before the base class disposes; with no loads the flag stays false, since back() needs an
  // entry.
  if (auto web = std::dynamic_pointer_cast<SimWebView>(webView()))
    pageBlankAtDispose = !web->loads.empty() && web->loads.back().content == "about:blank";
  TVLPlugin::dispose();
}

void Recorder::record(const TVLInvokedUrlCommand& command) {
  journal().push_back(command.argumentAtIndex(0, "").value().get<std::string>());
  double ms = command.argumentAtIndex(1, json(0.0), TVLArgumentKind::Number).value().get<double>();
  // Milliseconds become seconds: 250 spends 0.25. The cast is unchecked, so the platform's run
  // loop must be a VirtualRunLoop.
  if (ms > 0) std::static_pointer_cast<VirtualRunLoop>(platform().runLoop)->spend(ms / 1000);
}

void Recorder::answer(const TVLInvokedUrlCommand& command) {
  sendPluginResult(TVLPluginResult::resultWithStatusMessageAsString(
                       TVLResultStatus_OK, command.argumentAtIndex(0, "").value().get<std::string>()),
                   command.callbackId());
}

void Recorder::answerInBackground(const TVLInvokedUrlCommand& command) {
  int count = command.argumentAtIndex(0, json(0)).value().get<int>();
  auto callbackId = command.callbackId();
  commandDelegate()->runInBackground([delegate = commandDelegate(), count, callbackId] {
    for (int i = 0; i < count; ++i) {
      auto result = TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK, i);
      // Each answer keeps the callback, because more may follow for the same id: a count of 3
      // sends 0, 1 and 2.
      result.setKeepCallbackAsBool(true);
      delegate->sendPluginResult(result, callbackId);
    }
  });
}

void Recorder::evalJs(const TVLInvokedUrlCommand& command) {
  commandDelegate()->evalJs(command.argumentAtIndex(0, "").value().get<std::string>());
}

void Recorder::fail(const TVLInvokedUrlCommand&) {
  throw std::runtime_error("boom");
}

void Recorder::nest(const TVLInvokedUrlCommand& command) {
  auto text = command.argumentAtIndex(0, "").value().get<std::string>();
  journal().push_back(text + "<");
  viewController()->commandQueue()->executePending();
  journal().push_back(text + ">");
}

namespace {

SimHost::Options withRecorder(SimHost::Options options) {
  journal().clear();
  options.features.emplace("Recorder", "Recorder");
  options.captureLog = true;
  options.parseDocument = true;
  return options;
}

}  // namespace

RecorderHost::RecorderHost(Options options) : SimHost(withRecorder(std::move(options))) {}

std::string batch(std::initializer_list<json> commands) {
  // Starting from an array makes an empty batch "[]"; a default json would dump as "null".
  json list = json::array();
  for (const auto& c : commands) list.push_back(c);
  return list.dump();
}

}  // namespace tvl::test
