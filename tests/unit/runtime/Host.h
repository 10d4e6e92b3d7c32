#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/BackgroundQueue.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/LogCapture.h"
#include "support/TestApp.h"

namespace tvl::test {

// What the recording plugins did, in order, across instances.
std::vector<std::string>& journal();
// The journal without the plugins' start-ups: what the actions did.
std::vector<std::string> actions();

// Holds submitted tasks until the test runs them, so that background parsing is seen waiting.
class ManualQueue : public BackgroundQueue {
 public:
  void submit(Task task) override { tasks.push_back(std::move(task)); }
  void runAll() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
  std::deque<Task> tasks;
};

// A service the tests call. Actions:
//   record: [text, ms?]   journals "text", spending ms of virtual time
//   answer: [text]        answers OK with the text
//   answerInBackground: [count]  answers 0..count-1 from one background thread
//   evalJs: [script]      has the delegate evaluate the script
//   fail:                 throws
//   nest: [text]          journals text+"<", runs executePending, journals text+">"
class Recorder : public TVLPlugin {
 public:
  Recorder();
  void record(const TVLInvokedUrlCommand& command);
  void answer(const TVLInvokedUrlCommand& command);
  void answerInBackground(const TVLInvokedUrlCommand& command);
  void evalJs(const TVLInvokedUrlCommand& command);
  void fail(const TVLInvokedUrlCommand& command);
  void nest(const TVLInvokedUrlCommand& command);

  void pluginInitialize() override;
  void onReset() override { ++resets; }
  void dispose() override;

  static int constructed;
  int initializations = 0;
  int resets = 0;
  bool wiredAtInitialize = false;
  bool engineSetAtInitialize = false;
  // How many loads the web view had seen when pluginInitialize ran.
  std::size_t loadsAtInitialize = 0;
  // Whether the engine had been sent to about:blank when dispose ran.
  bool pageBlankAtDispose = false;
};

// An application folder, a sim platform over it and a host controller with its view loaded.
// The engine is the TestEngine; Recorder is mapped to the service "Recorder".
class Host {
 public:
  struct Options {
    std::string config = "";  // extra config.xml elements
    std::string info = "{}";
    bool writeIndex = true;
    bool manualQueue = false;
    bool mainController = false;
    bool load = true;
  };

  Host() : Host(Options{}) {}
  explicit Host(Options options);
  ~Host();

  SimWebView& web() { return *sim->webView(); }
  TVLCommandQueue& queue();
  TVLCommandDelegateImpl& delegate();
  // Runs one command array as the bridge intake would.
  bool post(const json& commandArray) { return web().postScriptMessage("tavolin", commandArray); }
  std::vector<std::string> evaluatedScripts() const;

  LogCapture log;
  TestApp app;
  std::unique_ptr<SimPlatform> sim;
  std::shared_ptr<ManualQueue> manual;
  std::shared_ptr<TVLViewController> controller;
};

json command(const std::string& service, const std::string& action, json arguments,
             json callbackId = nullptr);
std::string batch(std::initializer_list<json> commands);

}  // namespace tvl::test
