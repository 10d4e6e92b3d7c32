/*
 * Sets up an application folder, a simulated platform and a controller, then drives them as a page
 * would. start() writes the files first, because the platform and controller are built over that
 * folder, and applies the options in a fixed order. Commands go in through the web view's message
 * handler; answers are read back from the scripts the web view has recorded. Everything that uses
 * the platform or controller needs start() to have run.
 */
#include "support/SimHost.h"

#include <fmt/format.h>

#include "runtime/MainViewController.h"

namespace tvl::test {

void ManualQueue::runAll() {
  while (!tasks.empty()) {
    // The task leaves the queue before it runs, so it may submit others; those run in this same
    // call.
    auto task = std::move(tasks.front());
    tasks.pop_front();
    task();
  }
}

SimHost::SimHost() : SimHost(Options{}) {}

SimHost::SimHost(Options options) : options_(std::move(options)) {
  // Capture begins before anything is started, so the log holds the start-up lines too.
  if (options_.captureLog) log.emplace();
  if (options_.site) app.write("www/index.html", *options_.site);
  app.write("Info.json", options_.info);
  if (options_.start) start();
}

SimHost::~SimHost() {
  // Pending work is settled while the controller still exists. Tasks held in the manual queue run
  // only after the controller and delegate references are dropped, and the last settle handles
  // what those tasks leave on the loop. The platform is null if start() was never called.
  if (sim) settle();
  controller.reset();
  appDelegate.reset();
  if (manual) manual->runAll();
  if (sim) settle();
}

// Values are inserted unescaped, so they must already be fit for XML. Features come out in order
// of service name, followed by the configured elements and then the ones passed in.
std::string SimHost::config(const std::string& elements) const {
  std::string text = options_.testEngine
                         ? "<preference name='TavolinWebViewEngine' value='TestEngine'/>\n"
                         : "";
  for (const auto& [service, className] : options_.features)
    text += fmt::format("<feature name='{}'><param name='ios-package' value='{}'/></feature>\n",
                        service, className);
  return text + options_.config + elements;
}

void SimHost::start(const std::string& elements) {
  app.writeConfig(config(elements));
  // Running after config.xml is written, this hook can also replace that file.
  if (options_.prepare) options_.prepare(app);
  sim = std::make_unique<SimPlatform>(app.root());
  if (options_.manualQueue) {
    manual = std::make_shared<ManualQueue>();
    // The queue is swapped before the configure hook and before any controller gets the platform;
    // the hook can still change it.
    sim->platform.backgroundQueue = manual;
  }
  if (options_.configure) options_.configure(*sim);
  // `launch` wins over `mainController` when both are set.
  if (options_.launch) {
    appDelegate = std::make_unique<AppDelegate>(sim->platform);
    appDelegate->applicationDidFinishLaunchingWithOptions(json::object());
    controller = appDelegate->viewController();
  } else if (options_.mainController) {
    controller = std::make_shared<MainViewController>(sim->platform);
  } else {
    controller = std::make_shared<TVLViewController>(sim->platform);
  }
  if (!options_.load) return;
  if (!options_.launch) controller->view();
  auto web = sim->webView();
  if (!web) return;
  if (options_.parseDocument) web->parseDocument();
  // Each script is answered with a JSON null, which is enough to count as finished.
  if (options_.finishScripts) web->setEvaluator([](const std::string&) { return json(); });
}

bool SimHost::post(json message) {
  auto web = sim->webView();
  return web && web->postScriptMessage("tavolin", std::move(message));
}

bool SimHost::post(const std::string& callbackId, const std::string& service,
                   const std::string& action, json arguments) {
  return post(json::array({callbackId, service, action, std::move(arguments)}));
}

void SimHost::call(const std::string& callbackId, const std::string& service,
                   const std::string& action, json arguments) {
  post(callbackId, service, action, std::move(arguments));
  settle();
}

// Reads all recorded scripts from the beginning on each call and leaves the position of newAnswers
// alone.
std::vector<SimHost::Answer> SimHost::answers() {
  sim->runLoop->runUntilIdle();
  std::vector<Answer> found;
  if (auto web = sim->webView())
    for (const auto& evaluation : web->evaluations)
      for (auto& answer : answersIn(evaluation.script)) found.push_back(std::move(answer));
  return found;
}

std::vector<SimHost::Answer> SimHost::answersFor(const std::string& callbackId) {
  std::vector<Answer> found;
  for (auto& answer : answers())
    if (answer.callbackId == callbackId) found.push_back(std::move(answer));
  return found;
}

std::vector<SimHost::Answer> SimHost::newAnswers() {
  sim->runLoop->runUntilIdle();
  std::vector<Answer> found;
  auto web = sim->webView();
  if (!web) return found;
  // The index counts scripts, not answers, so one without any answer is passed over as well. After
  // three scripts have been read, the next call starts at index 3.
  for (; seenEvaluations_ < web->evaluations.size(); ++seenEvaluations_)
    for (auto& answer : answersIn(web->evaluations[seenEvaluations_].script))
      found.push_back(std::move(answer));
  return found;
}

// Unlike answers(), this does not run the loop first, so scripts still waiting there are not
// included.
std::vector<std::string> SimHost::evaluatedScripts() const {
  std::vector<std::string> scripts;
  if (auto web = sim->webView())
    for (const auto& evaluation : web->evaluations) scripts.push_back(evaluation.script);
  return scripts;
}

std::shared_ptr<SimWebView> SimHost::webView() const { return sim->webView(); }

TVLCommandQueue& SimHost::queue() { return *controller->commandQueue(); }

TVLCommandDelegateImpl& SimHost::delegate() { return *controller->commandDelegate(); }

std::string SimHost::sitePath(const std::string& relative) const {
  // `relative` must not begin with a slash, since joining an absolute path would discard the
  // folder before it.
  return (app.root() / "www" / relative).string();
}

json command(const std::string& service, const std::string& action, json arguments,
             json callbackId) {
  return json::array({std::move(callbackId), service, action, std::move(arguments)});
}

// Both names go between single quotes as they are, so neither may contain one.
std::string startupFeature(const std::string& service, const std::string& className) {
  return "<feature name='" + service + "'><param name='ios-package' value='" + className +
         "'/><param name='onload' value='true'/></feature>";
}

std::string preference(const std::string& name, const std::string& value) {
  return "<preference name='" + name + "' value='" + value + "'/>";
}

}  // namespace tvl::test
