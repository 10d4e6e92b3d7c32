#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/TVLPlugin.h"
#include "support/SimHost.h"

namespace tvl::test {

// What the recording plugins did, in order, across instances.
std::vector<std::string>& journal();
// The journal without the plugins' start-ups: what the actions did.
std::vector<std::string> actions();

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

// The sim host with Recorder mapped to the service "Recorder", the page's document parsed and
// the log captured; the journal starts empty.
class RecorderHost : public SimHost {
 public:
  RecorderHost() : RecorderHost(Options{}) {}
  explicit RecorderHost(Options options);
};

std::string batch(std::initializer_list<json> commands);

}  // namespace tvl::test
