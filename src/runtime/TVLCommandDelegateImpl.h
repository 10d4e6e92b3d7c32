#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/PageScript.h"
#include "runtime/TVLCommandDelegate.h"

namespace tvl {

class BackgroundQueue;
class RunLoop;
class TVLCommandQueue;
class TVLViewController;

// Turns plugin results into the result script and has the page evaluate it.
class TVLCommandDelegateImpl : public TVLCommandDelegate,
                               public std::enable_shared_from_this<TVLCommandDelegateImpl> {
 public:
  explicit TVLCommandDelegateImpl(TVLViewController* viewController);
  ~TVLCommandDelegateImpl() override;

  std::optional<std::string> pathForResource(const std::string& resourcePath) override;
  std::shared_ptr<TVLPlugin> getCommandInstance(const std::string& pluginName) override;
  void sendPluginResult(TVLPluginResult result,
                        const std::optional<std::string>& callbackId) override;
  void evalJs(const std::string& js) override { evalJs(js, true); }
  void evalJs(const std::string& js, bool scheduledOnRunLoop) override;
  void runInBackground(std::function<void()> work) override;
  const TVLSettings& settings() const override;
  UrlTransformer urlTransformer() const override { return urlTransformer_; }
  void setUrlTransformer(UrlTransformer transformer) override {
    urlTransformer_ = std::move(transformer);
  }

  bool isValidCallbackId(const std::optional<std::string>& callbackId) const;
  void flushCommandQueueWithDelayedJs();
  // `isResult`: the script is a result's, which may go to the page together with others.
  void evalJsHelper(PageScript js, bool isResult = false);
  void evalJsHelper2(PageScript js, bool isResult = false);
  // Evaluates the results sent while the queue ran, in one script. Main thread.
  void flushHeldResults();

  // Cuts the delegate off from its controller when the controller is torn down. Main thread.
  void dispose() { viewController_ = nullptr; }

  // The page's callback call with the result's status, message and keep-callback flag; an
  // object or array message is a JSON value of the script, so that the page parses it as data.
  static PageScript resultScript(const std::string& callbackId, TVLPluginResult result);

 private:
  // A script waiting for the page to finish earlier ones. Results in a row go as one script, a
  // list of their values.
  struct Waiting {
    PageScript script;
    std::size_t results = 0;  // none: a script of another kind, evaluated alone
  };
  // So many scripts may be evaluating in the page at once. A page that keeps posting while its
  // answers wait (a flood of pipelined commands) gets the later ones in fewer, larger scripts
  // instead of a pending evaluation apiece, which cost the host some 700 bytes each.
  static constexpr int kMaxUnfinishedEvaluations = 16;
  static constexpr std::size_t kMaxResultsPerScript = 1000;

  // True on the main thread while the queue runs commands: their results need no later turn.
  bool evaluatesAtOnce() const;
  void waitHeldResults();
  void wait(PageScript js, bool isResult);
  void evaluateWaiting();
  void evaluate(PageScript js);

  // Plugins read the settings and resource paths from background work too.
  std::atomic<TVLViewController*> viewController_;
  std::shared_ptr<RunLoop> runLoop_;
  std::shared_ptr<BackgroundQueue> backgroundQueue_;
  std::weak_ptr<TVLCommandQueue> commandQueue_;
  // Written on the main thread, read by senders on any thread.
  std::atomic<bool> delayResponses_ = false;
  // Scripts posted to a later turn and not evaluated yet, from any thread.
  std::atomic<int> postedEvaluations_ = 0;
  std::vector<PageScript> heldResults_;  // main thread
  std::deque<Waiting> waiting_;          // main thread
  int unfinishedEvaluations_ = 0;        // main thread
  UrlTransformer urlTransformer_;
};

}  // namespace tvl
