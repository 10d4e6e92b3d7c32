#include "runtime/TVLCommandDelegateImpl.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/BackgroundQueue.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLViewController.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

TVLCommandDelegateImpl::TVLCommandDelegateImpl(TVLViewController* viewController)
    : viewController_(viewController),
      runLoop_(viewController->platform().runLoop),
      backgroundQueue_(viewController->platform().backgroundQueue),
      commandQueue_(viewController->commandQueue()) {}

TVLCommandDelegateImpl::~TVLCommandDelegateImpl() = default;

std::optional<std::string> TVLCommandDelegateImpl::pathForResource(const std::string& path) {
  TVLViewController* controller = viewController_;
  if (!controller || !controller->platform().bundle) return std::nullopt;
  std::string folder = controller->wwwFolderName();
  std::string file = path;
  if (auto slash = path.rfind('/'); slash != std::string::npos) {
    file = path.substr(slash + 1);
    std::string directory = path.substr(0, slash);
    if (!directory.empty()) folder = fmt::format("{}/{}", folder, directory);
  }
  auto found = controller->platform().bundle->pathForResource(file, "", folder);
  if (!found) return std::nullopt;
  return found->string();
}

std::shared_ptr<TVLPlugin> TVLCommandDelegateImpl::getCommandInstance(const std::string& name) {
  TVLViewController* controller = viewController_;
  return controller ? controller->getCommandInstance(name) : nullptr;
}

bool TVLCommandDelegateImpl::isValidCallbackId(const std::optional<std::string>& callbackId) const {
  // Only ASCII letters, digits, ".", "_" and "-", so every character is one unit: a byte scan
  // answers what the pattern [^A-Za-z0-9._-] would, in a fraction of a round trip's time.
  if (!callbackId || callbackId->size() > 100) return false;
  return std::all_of(callbackId->begin(), callbackId->end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
  });
}

PageScript TVLCommandDelegateImpl::resultScript(const std::string& callbackId,
                                                TVLPluginResult result) {
  PageScript script(fmt::format("tavolin.require('tavolin/exec').nativeCallback('{}',{},",
                                callbackId, static_cast<std::int32_t>(result.status())));
  std::string message = std::move(result).argumentsAsJSON();
  bool structured = !message.empty() && (message.front() == '{' || message.front() == '[');
  if (structured) {
    script.appendValue(std::move(message));
  } else {
    script.appendCode(message);
  }
  script.appendCode(fmt::format(",{}, {})", result.keepCallback() ? 1 : 0, 0));
  return script;
}

void TVLCommandDelegateImpl::sendPluginResult(TVLPluginResult result,
                                              const std::optional<std::string>& callbackId) {
  if (callbackId && *callbackId == "INVALID") return;
  if (!isValidCallbackId(callbackId)) {
    TVLLog("Invalid callback id received by sendPluginResult");
    return;
  }
  auto script = resultScript(*callbackId, std::move(result));
  if (evaluatesAtOnce()) {
    heldResults_.push_back(std::move(script));
    return;
  }
  evalJsHelper(std::move(script), true);
}

bool TVLCommandDelegateImpl::evaluatesAtOnce() const {
  // Any thread: only the loop and the queue (both fixed at construction) are read here.
  if (delayResponses_ || !runLoop_->isMainThread()) return false;
  auto queue = commandQueue_.lock();
  if (!queue) return false;
  if (queue->currentlyExecuting()) return true;
  // A command the bridge intake runs answers at once too, unless results sent before it still
  // wait for their turn: they go first.
  return queue->runningCommand() && postedEvaluations_ == 0;
}

void TVLCommandDelegateImpl::flushHeldResults() {
  // One evaluation for the results of a whole run of the queue: evaluating each on its own
  // costs the page a script compilation and a message apiece, and limits batches to a third
  // of the rate. Each result's value (the commands its callback queued) keeps its place.
  waitHeldResults();
  evaluateWaiting();
}

void TVLCommandDelegateImpl::waitHeldResults() {
  for (auto& result : heldResults_) wait(std::move(result), true);
  heldResults_.clear();
}

void TVLCommandDelegateImpl::wait(PageScript js, bool isResult) {
  bool joins = isResult && !waiting_.empty() && waiting_.back().results > 0 &&
               waiting_.back().results < kMaxResultsPerScript;
  if (!joins) {
    waiting_.push_back(Waiting{std::move(js), isResult ? 1u : 0u});
    return;
  }
  auto& run = waiting_.back();
  if (run.results == 1) {
    PageScript list("[");
    list.append(std::move(run.script)).appendCode(",");
    run.script = std::move(list);
  }
  run.script.append(std::move(js)).appendCode(",");
  ++run.results;
}

void TVLCommandDelegateImpl::evaluateWaiting() {
  while (!waiting_.empty() && unfinishedEvaluations_ < kMaxUnfinishedEvaluations) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (next.results > 1) next.script.pieces().back().text.back() = ']';
    if (next.results > 0) next.script.answerReadyDocument();
    evaluate(std::move(next.script));
  }
}

void TVLCommandDelegateImpl::evalJs(const std::string& js, bool scheduledOnRunLoop) {
  // A page may load the module late, or never: until it has, there is nobody to tell.
  std::string wrapped = fmt::format(
      "if(typeof tavolin!=='undefined'){{"
      "try{{tavolin.require('tavolin/exec').nativeEvalAndFetch(function(){{{}}})}}catch(e){{"
      "console.log('exception nativeEvalAndFetch : '+e);}}}};",
      js);
  if (scheduledOnRunLoop) {
    evalJsHelper(std::move(wrapped));
  } else {
    evalJsHelper2(std::move(wrapped));
  }
}

void TVLCommandDelegateImpl::evalJsHelper(PageScript js, bool isResult) {
  if (evaluatesAtOnce()) {
    evalJsHelper2(std::move(js), isResult);
    return;
  }
  std::weak_ptr<TVLCommandDelegateImpl> weak = weak_from_this();
  // The script moves into the task and from it to the engine: a large result is never copied.
  ++postedEvaluations_;
  runLoop_->post([weak, isResult, js = std::make_shared<PageScript>(std::move(js))]() mutable {
    auto self = weak.lock();
    if (!self) return;
    --self->postedEvaluations_;
    self->evalJsHelper2(std::move(*js), isResult);
  });
}

void TVLCommandDelegateImpl::evalJsHelper2(PageScript js, bool isResult) {
  waitHeldResults();  // sent earlier, they go first
  wait(std::move(js), isResult);
  evaluateWaiting();
}

void TVLCommandDelegateImpl::evaluate(PageScript js) {
  TVLViewController* controller = viewController_;
  if (!controller) return;
  auto engine = controller->webViewEngine();
  if (!engine) return;
  ++unfinishedEvaluations_;
  std::weak_ptr<TVLCommandDelegateImpl> weakSelf = weak_from_this();
  std::weak_ptr<TVLCommandQueue> weakQueue = commandQueue_;
  // The value is the web view's own, taken as it is: a copy as the host's would cost a pass.
  engine->evaluateJavaScript(std::move(js), [weakSelf, weakQueue](const nlohmann::json& value,
                                                                  const std::optional<WebError>&) {
    if (auto self = weakSelf.lock()) {
      --self->unfinishedEvaluations_;
      // In a later turn: a web view going away answers its waiting scripts as it goes.
      if (!self->waiting_.empty()) {
        self->runLoop_->post([weakSelf] {
          if (auto self = weakSelf.lock()) self->evaluateWaiting();
        });
      }
    }
    auto queue = weakQueue.lock();
    if (!queue) return;
    bool enqueued = false;
    auto enqueue = [&](const nlohmann::json& batch) {
      if (!batch.is_string()) return;
      queue->enqueueCommandBatch(batch.get_ref<const std::string&>());
      enqueued = true;
    };
    // Held results come back as a list of their values.
    if (value.is_array()) {
      for (const auto& batch : value) enqueue(batch);
    } else {
      enqueue(value);
    }
    if (enqueued) queue->executePending();
  });
}

void TVLCommandDelegateImpl::flushCommandQueueWithDelayedJs() {
  delayResponses_ = true;
  if (auto queue = commandQueue_.lock()) queue->executePending();
  delayResponses_ = false;
}

void TVLCommandDelegateImpl::runInBackground(std::function<void()> work) {
  backgroundQueue_->submit([work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      TVLLog("ERROR: Background work of a plugin failed: {}", e.what());
    } catch (...) {
      TVLLog("ERROR: Background work of a plugin failed");
    }
  });
}

const TVLSettings& TVLCommandDelegateImpl::settings() const {
  static const TVLSettings none;
  TVLViewController* controller = viewController_;
  return controller ? controller->settings() : none;
}

}  // namespace tvl
