/*
 * Sets up a controller over a simulated platform and an application folder, and provides a plugin
 * whose actions leave traces for tests to inspect. Files are written first, then the platform is
 * made over their folder, then the controller on that platform; loading the view comes last and
 * can be skipped. Actions and plugin start-ups write to one process-wide journal, which each new
 * host empties. The free functions at the end build the command arrays that such a host can be
 * sent.
 */
#include "Host.h"

#include <stdexcept>
#include <thread>

#include "runtime/MainViewController.h"
#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl::test {

TVL_REGISTER_PLUGIN(Recorder)

std::vector<std::string>& journal() {
  // Built on first use and shared by all plugin instances. There is no lock, so only code on one
  // thread may append; the background action leaves it alone.
  static std::vector<std::string> entries;
  return entries;
}

std::vector<std::string> actions() {
  std::vector<std::string> done;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
  // recorded text that itself begins with "init " is filtered out too.
  for (const auto& entry : journal())
    if (entry.rfind("init ", 0) != 0) done.push_back(entry);
  return done;
}

// Counts on from host to host: the Host constructor empties the journal but does not reset this.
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
  // These flags freeze what was already connected at this moment; asking after loading could not
  // show the order of start-up.
  wiredAtInitialize = viewController() && commandDelegate();
  engineSetAtInitialize = viewController() && viewController()->webViewEngine();
  if (auto web = std::dynamic_pointer_cast<SimWebView>(webView()))
    loadsAtInitialize = web->loads.size();
  journal().push_back("init " + className());
}

void Recorder::dispose() {
  if (auto web = std::dynamic_pointer_cast<SimWebView>(webView()))
    pageBlankAtDispose = !web->loads.empty() && web->loads.back().content == "about:blank";
  TVLPlugin::dispose();
}

void Recorder::record(const TVLInvokedUrlCommand& command) {
  journal().push_back(command.argumentAtIndex(0, "").get<std::string>());
  double ms = command.argumentAtIndex(1, 0.0, TVLArgumentKind::Number).get<double>();
  // The run loop counts in seconds, so an argument of 250 spends 0.25. The static cast relies on
  // the platform running a VirtualRunLoop.
  if (ms > 0) std::static_pointer_cast<VirtualRunLoop>(platform().runLoop)->spend(ms / 1000);
}

void Recorder::answer(const TVLInvokedUrlCommand& command) {
  sendPluginResult(TVLPluginResult::resultWithStatusMessageAsString(
                       TVLResultStatus_OK, command.argumentAtIndex(0, "").get<std::string>()),
                   command.callbackId());
}

void Recorder::answerInBackground(const TVLInvokedUrlCommand& command) {
  int count = command.argumentAtIndex(0, 0).get<int>();
  auto callbackId = command.callbackId();
  commandDelegate()->runInBackground([delegate = commandDelegate(), count, callbackId] {
    for (int i = 0; i < count; ++i) {
      auto result = TVLPluginResult::resultWithStatusMessageAsInt(TVLResultStatus_OK, i);
      // Every answer, including the last, keeps the callback, so one id can receive all of them.
      result.setKeepCallbackAsBool(true);
      delegate->sendPluginResult(result, callbackId);
    }
  });
}

void Recorder::evalJs(const TVLInvokedUrlCommand& command) {
  commandDelegate()->evalJs(command.argumentAtIndex(0, "").get<std::string>());
}

void Recorder::fail(const TVLInvokedUrlCommand&) {
  throw std::runtime_error("boom");
}

void Recorder::nest(const TVLInvokedUrlCommand& command) {
  auto text = command.argumentAtIndex(0, "").get<std::string>();
  journal().push_back(text + "<");
  viewController()->commandQueue()->executePending();
  journal().push_back(text + ">");
}

Host::Host(Options options) {
  journal().clear();
  app.writeConfig(
      "<preference name='TavolinWebViewEngine' value='TestEngine' />"
      "<feature name='Recorder'><param name='ios-package' value='Recorder' /></feature>" +
      options.config);
  app.write("Info.json", options.info);
  if (options.writeIndex) app.write("www/index.html", "<html></html>");
  sim = std::make_unique<SimPlatform>(app.root());
  if (options.manualQueue) {
    // Swapped in before the controller exists, so that the controller is built with the holding
    // queue already in place.
    manual = std::make_shared<ManualQueue>();
    sim->platform.backgroundQueue = manual;
  }
  if (options.mainController) {
    controller = std::make_shared<MainViewController>(sim->platform);
  } else {
    controller = std::make_shared<TVLViewController>(sim->platform);
  }
  if (!options.load) return;
  controller->view();
  // The page is parsed: the host's scripts reach it from here on.
  if (auto web = sim->webView()) web->parseDocument();
}

Host::~Host() {
  // The controller goes first, so held tasks run with the host's own reference to it already
  // released. The platform is a member and outlives this body, which lets the tasks and the final
  // settling still use it.
  controller.reset();
  if (manual) manual->runAll();
  sim->settle();
}

TVLCommandQueue& Host::queue() {
  return *controller->commandQueue();
}

TVLCommandDelegateImpl& Host::delegate() {
  return *controller->commandDelegate();
}

std::vector<std::string> Host::evaluatedScripts() const {
  std::vector<std::string> scripts;
  for (const auto& evaluation : sim->webView()->evaluations) scripts.push_back(evaluation.script);
  return scripts;
}

json command(const std::string& service, const std::string& action, json arguments,
             json callbackId) {
  // The callback id comes first in the array though it is the last parameter. With the default id,
  // service Recorder, action "record:" and arguments ["x"] give [null,"Recorder","record:",["x"]].
  return json::array({callbackId, service, action, arguments});
}

std::string batch(std::initializer_list<json> commands) {
  // Starting from an explicit array makes an empty batch dump as [] instead of null.
  json list = json::array();
  for (const auto& c : commands) list.push_back(c);
  return list.dump();
}

}  // namespace tvl::test
