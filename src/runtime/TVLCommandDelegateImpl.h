#pragma once

#include <atomic>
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
  void evalJsHelper(PageScript js);
  void evalJsHelper2(PageScript js);
  // Evaluates the results sent while the queue ran, in one script. Main thread.
  void flushHeldResults();

  // Cuts the delegate off from its controller when the controller is torn down. Main thread.
  void dispose() { viewController_ = nullptr; }

  // The page's callback call with the result's status, message and keep-callback flag; an
  // object or array message is a JSON value of the script, so that the page parses it as data.
  static PageScript resultScript(const std::string& callbackId, TVLPluginResult result);

 private:
  // True on the main thread while the queue runs commands: their results need no later turn.
  bool evaluatesAtOnce() const;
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
  UrlTransformer urlTransformer_;
};

}  // namespace tvl
