#include "runtime/TVLCommandDelegateImpl.h"

#include <fmt/format.h>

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
      commandQueue_(viewController->commandQueue()) {
  callbackIdPattern_ = TVLRegex::compile("[^A-Za-z0-9._-]");
  if (!callbackIdPattern_) TVLLog("Error: Couldn't initialize regex");
}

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
  if (!callbackId || !callbackIdPattern_) return false;
  if (TVLUTF16Length(*callbackId) > 100) return false;
  return !callbackIdPattern_->find(*callbackId);
}

std::string TVLCommandDelegateImpl::resultScript(const std::string& callbackId,
                                                 const TVLPluginResult& result) {
  // Messages may be many megabytes (row sets): the script is assembled in one allocation of
  // its exact size, and a preencoded message is not copied first.
  const auto& preencoded = result.messageJSONText();
  std::string encoded = preencoded ? std::string() : result.argumentsAsJSON();
  std::string_view message = preencoded ? std::string_view(*preencoded) : std::string_view(encoded);
  std::string head = fmt::format("tavolin.require('tavolin/exec').nativeCallback('{}',{},",
                                 callbackId, static_cast<std::int32_t>(result.status()));
  std::string tail = fmt::format(",{}, {})", result.keepCallback() ? 1 : 0, 0);
  std::string script;
  script.reserve(head.size() + message.size() + tail.size());
  script.append(head).append(message).append(tail);
  return script;
}

void TVLCommandDelegateImpl::sendPluginResult(const TVLPluginResult& result,
                                              const std::optional<std::string>& callbackId) {
  if (callbackId && *callbackId == "INVALID") return;
  if (!isValidCallbackId(callbackId)) {
    TVLLog("Invalid callback id received by sendPluginResult");
    return;
  }
  auto script = resultScript(*callbackId, result);
  if (evaluatesAtOnce()) {
    heldResults_.push_back(std::move(script));
    return;
  }
  evalJsHelper(script);
}

bool TVLCommandDelegateImpl::evaluatesAtOnce() const {
  // Any thread: only the loop and the queue (both fixed at construction) are read here.
  if (delayResponses_ || !runLoop_->isMainThread()) return false;
  auto queue = commandQueue_.lock();
  return queue && queue->currentlyExecuting();
}

void TVLCommandDelegateImpl::flushHeldResults() {
  if (heldResults_.empty()) return;
  // One evaluation for the results of a whole run of the queue: evaluating each on its own
  // costs the page a script compilation and a message apiece, and limits batches to a third
  // of the rate. Each result's value (the commands its callback queued) keeps its place.
  std::string script;
  if (heldResults_.size() == 1) {
    script = std::move(heldResults_.front());
  } else {
    std::size_t length = 2;
    for (const auto& result : heldResults_) length += result.size() + 1;
    script.reserve(length);
    script += '[';
    for (const auto& result : heldResults_) script.append(result).append(",");
    script.back() = ']';
  }
  heldResults_.clear();
  evaluate(script);
}

void TVLCommandDelegateImpl::evalJs(const std::string& js, bool scheduledOnRunLoop) {
  std::string wrapped = fmt::format(
      "try{{tavolin.require('tavolin/exec').nativeEvalAndFetch(function(){{{}}})}}catch(e){{"
      "console.log('exception nativeEvalAndFetch : '+e);}};",
      js);
  if (scheduledOnRunLoop) {
    evalJsHelper(wrapped);
  } else {
    evalJsHelper2(wrapped);
  }
}

void TVLCommandDelegateImpl::evalJsHelper(const std::string& js) {
  if (evaluatesAtOnce()) {
    evalJsHelper2(js);
    return;
  }
  std::weak_ptr<TVLCommandDelegateImpl> weak = weak_from_this();
  runLoop_->post([weak, js] {
    if (auto self = weak.lock()) self->evalJsHelper2(js);
  });
}

void TVLCommandDelegateImpl::evalJsHelper2(const std::string& js) {
  flushHeldResults();  // results sent earlier reach the page first
  evaluate(js);
}

void TVLCommandDelegateImpl::evaluate(const std::string& js) {
  TVLViewController* controller = viewController_;
  if (!controller) return;
  auto engine = controller->webViewEngine();
  if (!engine) return;
  std::weak_ptr<TVLCommandQueue> weakQueue = commandQueue_;
  engine->evaluateJavaScript(js, [weakQueue](const json& value, const std::optional<WebError>&) {
    auto queue = weakQueue.lock();
    if (!queue) return;
    bool enqueued = false;
    auto enqueue = [&](const json& batch) {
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
