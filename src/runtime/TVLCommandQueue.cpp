#include "runtime/TVLCommandQueue.h"

#include <cassert>
#include <exception>

#include "platform/BackgroundQueue.h"
#include "platform/RunLoop.h"
#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLViewController.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

std::size_t TVLUTF16Length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences need a surrogate pair
  }
  return units;
}

bool TVLCommandQueue::execute(const TVLInvokedUrlCommand& command) {
  assert(!viewController_ || viewController_->platform().runLoop->isMainThread());
  if (!command.className() || !command.methodName()) {
    TVLLog("ERROR: Classname and/or methodName not found for command.");
    return false;
  }
  const std::string& className = *command.className();
  std::shared_ptr<TVLPlugin> plugin;
  if (viewController_) plugin = viewController_->getCommandInstance(className);
  if (!plugin) {
    TVLLog(
        "ERROR: Plugin '{}' not found, or is not a TVLPlugin. Check your plugin mapping in "
        "config.xml.",
        className);
    return false;
  }
  auto delegate = viewController_->commandDelegate();
  ++runningCommands_;
  bool found = run(*plugin, command);
  --runningCommands_;
  // A command the bridge intake ran answers in this turn too: a later one would cost every
  // round trip a pass of the main loop. Within executePending the run's end flushes.
  if (!runningCommands_ && !currentlyExecuting() && delegate) delegate->flushHeldResults();
  return found;
}

bool TVLCommandQueue::run(TVLPlugin& plugin, const TVLInvokedUrlCommand& command) {
  const std::string& className = *command.className();
  const auto& runLoop = *viewController_->platform().runLoop;
  double start = runLoop.now();
  std::string selector = *command.methodName() + ":";
  bool found = false;
  try {
    found = plugin.performAction(selector, command);
  } catch (const std::exception& e) {
    found = true;
    TVLLog("ERROR: Method '{}' of Plugin '{}' failed: {}", selector, className, e.what());
  } catch (...) {
    found = true;
    TVLLog("ERROR: Method '{}' of Plugin '{}' failed", selector, className);
  }
  if (!found) TVLLog("ERROR: Method '{}' not defined in Plugin '{}'", selector, className);
  double elapsed = runLoop.now() * 1000 - start * 1000;
  if (elapsed > 10) {
    TVLLogVerbose("THREAD WARNING: ['{}'] took '{:f}' ms. Plugin should use a background thread.",
           className, elapsed);
  }
  return found;
}

std::optional<std::deque<json>> TVLCommandQueue::parseBatch(const std::string& text) {
  auto parsed = tvl_JSONObject(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::deque<json> batch;
  for (auto& command : *parsed) batch.push_back(std::move(command));
  return batch;
}

void TVLCommandQueue::enqueueCommandBatch(const std::string& batchJSON) {
  if (batchJSON.empty()) return;
  bool background = TVLUTF16Length(batchJSON) >= kBackgroundParseLength;
  // Without a controller there is no background queue; a holder left empty would block the
  // queue for good.
  if (background && !viewController_) return;
  auto holder = std::make_shared<BatchHolder>();
  queue_.push_back(holder);
  if (!background) {
    auto batch = parseBatch(batchJSON);
    // A batch that does not parse must not hold the ones after it.
    if (!batch) {
      queue_.pop_back();
      return;
    }
    std::lock_guard lock(holder->mutex);
    holder->batch = std::move(*batch);
    holder->filled = true;
    return;
  }
  const auto& platform = viewController_->platform();
  std::weak_ptr<TVLCommandQueue> weak = weak_from_this();
  auto runLoop = platform.runLoop;
  platform.backgroundQueue->submit([holder, batchJSON, weak, runLoop] {
    auto batch = parseBatch(batchJSON);
    {
      // A batch that does not parse is left empty; executePending drops its holder.
      std::lock_guard lock(holder->mutex);
      if (batch) holder->batch = std::move(*batch);
      holder->filled = true;
    }
    runLoop->post([weak] {
      if (auto self = weak.lock()) self->executePending();
    });
  });
}

void TVLCommandQueue::executePending() {
  if (startExecutionTime_ > 0 || !viewController_) return;
  assert(viewController_->platform().runLoop->isMainThread());
  startExecutionTime_ = viewController_->platform().runLoop->now();
  {
    // Whatever leaves the slice, the queue is idle again afterwards.
    struct Idle {
      double& start;
      ~Idle() { start = 0; }
    } idle{startExecutionTime_};
    executeSlice();
  }
  auto delegate = viewController_ ? viewController_->commandDelegate() : nullptr;
  if (delegate) delegate->flushHeldResults();
}

void TVLCommandQueue::executeSlice() {
  auto& runLoop = *viewController_->platform().runLoop;
  while (!queue_.empty()) {
    auto holder = queue_.front();
    {
      std::lock_guard lock(holder->mutex);
      if (!holder->filled) break;  // still being parsed: later batches wait, order is kept
    }
    if (!executeNext(*holder)) continue;
    if (!queue_.empty() && viewController_ &&
        runLoop.now() - startExecutionTime_ > kTimeSliceSeconds) {
      std::weak_ptr<TVLCommandQueue> weak = weak_from_this();
      runLoop.post([weak] {
        if (auto self = weak.lock()) self->executePending();
      });
      break;
    }
  }
}

// Runs the first command of the front batch; false when there was none to run.
bool TVLCommandQueue::executeNext(BatchHolder& holder) {
  json commandArray;
  {
    std::lock_guard lock(holder.mutex);
    if (holder.batch.empty()) {
      queue_.pop_front();
      return false;
    }
    commandArray = std::move(holder.batch.front());
    holder.batch.pop_front();
    if (holder.batch.empty()) queue_.pop_front();
  }
  if (!TVLInvokedUrlCommand::isCommandArray(commandArray)) {
    TVLLog("ERROR: Dropped a malformed command: {}",
           commandArray.dump(-1, ' ', false, json::error_handler_t::replace));
    return true;
  }
  execute(TVLInvokedUrlCommand::commandFromJson(std::move(commandArray)));
  return true;
}

void TVLCommandQueue::fetchCommandsFromJs() {
  if (!viewController_ || !viewController_->webViewEngine()) return;
  std::weak_ptr<TVLCommandQueue> weak = weak_from_this();
  viewController_->webViewEngine()->evaluateJavaScript(
      "tavolin.require('tavolin/exec').nativeFetchMessages()",
      [weak](const json& value, const std::optional<WebError>& error) {
        auto self = weak.lock();
        if (error || !value.is_string() || !self) return;
        self->enqueueCommandBatch(value.get<std::string>());
        self->executePending();
      });
}

}  // namespace tvl
