#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/BackgroundQueue.h"
#include "runtime/AppDelegate.h"
#include "runtime/TVLJSON.h"
#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/LogCapture.h"
#include "support/PageValue.h"
#include "support/TestApp.h"

namespace tvl {
class TVLCommandDelegateImpl;
class TVLCommandQueue;
}  // namespace tvl

namespace tvl::test {

// Holds submitted tasks until the test runs them, so that background work is seen waiting.
class ManualQueue : public BackgroundQueue {
 public:
  void submit(Task task) override { tasks.push_back(std::move(task)); }
  void runAll();
  std::deque<Task> tasks;
};

// The host as unit tests, fuzz targets and benchmarks drive it: an application folder, the
// sim platform over it (its run loop in virtual time), the host view controller with its
// engine, and the services under test, which the page calls through the bridge.
class SimHost {
 public:
  using Answer = PageAnswer;

  struct Options {
    // Service names and the plugin classes they map to; `config` adds config.xml elements.
    std::map<std::string, std::string> features = {};
    std::string config = "";
    // The text of Info.json.
    std::string info = "{}";
    // www/index.html; none without.
    std::optional<std::string> site = "<html></html>";
    // Background work waits in `manual` until the test runs it.
    bool manualQueue = false;
    // A MainViewController in place of the plain host controller.
    bool mainController = false;
    // The application delegate launches the application as the launcher does, and its root
    // controller (a MainViewController) is `controller`.
    bool launch = false;
    // The TestEngine, which hands loads and messages straight on; else the controller's own.
    bool testEngine = true;
    // Collects the log in `log` while the host lives.
    bool captureLog = false;
    // Writes further files of the folder, or changes the platform's facilities, before the
    // host takes them.
    std::function<void(TestApp&)> prepare = nullptr;
    std::function<void(SimPlatform&)> configure = nullptr;
    // Without `start`, the test writes the folder and then calls start() itself. Without
    // `load`, the controller is made but its view is not loaded.
    bool start = true;
    bool load = true;
    // The page's document is parsed at once, so the host's scripts reach it from the start.
    bool parseDocument = false;
    // The page finishes every script it is sent, as a live page does; else scripts stay
    // unfinished until the test answers them, and the host holds back what comes after the
    // first few.
    bool finishScripts = false;
  };

  SimHost();
  explicit SimHost(Options options);
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // Builds the platform and the controller; `elements` join config.xml.
  void start(const std::string& elements = "");

  // Posts a message as the page would; false when no handler took it.
  bool post(json message);
  bool post(const std::string& callbackId, const std::string& service, const std::string& action,
            json arguments = json::array());
  // Posts [callbackId, service, action, arguments] and settles.
  void call(const std::string& callbackId, const std::string& service, const std::string& action,
            json arguments = json::array());
  // Runs the loop and the background queue until both are quiet.
  void settle() { sim->settle(); }

  // After what is due on the loop has run: every answer the page received, in order; those
  // of one callback; those since the last call of newAnswers.
  std::vector<Answer> answers();
  std::vector<Answer> answersFor(const std::string& callbackId);
  std::vector<Answer> newAnswers();
  // The scripts the page was sent, as the web view wrote them.
  std::vector<std::string> evaluatedScripts() const;

  template <class P = TVLPlugin>
  std::shared_ptr<P> plugin(const std::string& service) {
    return std::dynamic_pointer_cast<P>(controller->getCommandInstance(service));
  }
  template <class E>
  std::shared_ptr<E> engine() const {
    return std::dynamic_pointer_cast<E>(controller->webViewEngine());
  }
  std::shared_ptr<SimWebView> webView() const;
  TVLCommandQueue& queue();
  TVLCommandDelegateImpl& delegate();
  std::string sitePath(const std::string& relative) const;

  TestApp app;
  std::optional<LogCapture> log;
  std::unique_ptr<SimPlatform> sim;
  std::shared_ptr<ManualQueue> manual;
  std::unique_ptr<AppDelegate> appDelegate;
  std::shared_ptr<TVLViewController> controller;

 private:
  std::string config(const std::string& elements) const;

  Options options_;
  std::size_t seenEvaluations_ = 0;
};

// [callbackId, service, action, arguments], as the page posts a command.
json command(const std::string& service, const std::string& action, json arguments,
             json callbackId = nullptr);
// The config.xml elements of a service created at start-up, and of a preference.
std::string startupFeature(const std::string& service, const std::string& className);
std::string preference(const std::string& name, const std::string& value);

}  // namespace tvl::test
