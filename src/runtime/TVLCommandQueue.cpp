#include "runtime/TVLCommandQueue.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "platform/BackgroundQueue.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/Text.h"
#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLViewController.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

bool TVLCommandQueue::execute(const TVLInvokedUrlCommand& command) {
  TVL_ASSERT_MAIN_THREAD();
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
    answerMissingClass(command);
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

// A service that config.xml maps to a class the host lacks would leave its caller waiting for
// good; the caller learns which class is missing. An unmapped service stays unanswered.
void TVLCommandQueue::answerMissingClass(const TVLInvokedUrlCommand& command) {
  if (!viewController_) return;
  const auto& map = viewController_->pluginsMap();
  auto mapped = map.find(asciiLowercase(*command.className()));
  if (mapped == map.end()) return;
  auto delegate = viewController_->commandDelegate();
  if (!delegate || !delegate->isValidCallbackId(command.callbackId())) return;
  delegate->sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsString(
          TVLResultStatus_Error,
          fmt::format("service \"{}\" is mapped in config.xml to the class \"{}\", which does not "
                      "exist",
                      *command.className(), mapped->second)),
      command.callbackId());
}

// Needs a command with both names and a controller, which execute has checked. Exceptions stop
// here, so the caller's running count is always brought back down.
bool TVLCommandQueue::run(TVLPlugin& plugin, const TVLInvokedUrlCommand& command) {
  const std::string& className = *command.className();
  const auto& runLoop = *viewController_->platform().runLoop;
  double start = runLoop.now();
  std::string selector = *command.methodName() + ":";
  bool found = false;
  try {
    found = plugin.performAction(selector, command);
  } catch (const std::exception& e) {
    // The method exists, it just failed; this keeps the "not defined" message below from being
    // logged as well.
    found = true;
    TVLLog("ERROR: Method '{}' of Plugin '{}' failed: {}", selector, className, e.what());
  } catch (...) {
    found = true;
    TVLLog("ERROR: Method '{}' of Plugin '{}' failed", selector, className);
  }
  if (!found) TVLLog("ERROR: Method '{}' not defined in Plugin '{}'", selector, className);
  // The loop's clock is in seconds: 0.012 s becomes 12 ms, which is over the limit of 10.
  double elapsed = runLoop.now() * 1000 - start * 1000;
  if (elapsed > 10) {
    TVLLogVerbose("THREAD WARNING: ['{}'] took '{:f}' ms. Plugin should use a background thread.",
           className, elapsed);
  }
  return found;
}

std::string TVLCommandQueue::nestedTooDeeply() {
  return fmt::format("nested more than {} levels deep", kJSONNestingLimit);
}

std::string TVLCommandQueue::tooLarge(std::size_t bytes) {
  return fmt::format("{} bytes, more than the {} a message may have", bytes, kMaxMessageBytes);
}

std::string TVLCommandQueue::tooManyWaiting() {
  return fmt::format("{} commands are waiting to run", kMaxWaitingCommands);
}

// Logs every refusal, but answers just those with a valid callback id. An absent id fails that
// check, so such a command is logged and gets no result.
void TVLCommandQueue::refuse(const std::optional<std::string>& callbackId, const std::string& why) {
  TVLLog("ERROR: Refused a command: {}", why);
  auto delegate = viewController_ ? viewController_->commandDelegate() : nullptr;
  if (!delegate || !delegate->isValidCallbackId(callbackId)) return;
  delegate->sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, why), callbackId);
}

std::optional<TVLCommandQueue::Batch> TVLCommandQueue::decodeBatch(const std::string& text) {
  Batch batch;
  auto commands = decodeCommandBatch(text, batch.refusals);
  if (!commands && batch.refusals.empty()) return std::nullopt;
  if (commands) batch.commands = std::move(*commands);
  return batch;
}

void TVLCommandQueue::enqueueCommandBatch(const std::string& batchJSON) {
  if (batchJSON.empty()) return;
  // A large batch is read off the main thread; one too large to read is refused at once.
  bool background = batchJSON.size() >= kLargeMessageBytes && batchJSON.size() <= kMaxMessageBytes;
  // Without a controller there is no background queue; a holder left empty would block the
  // queue for good.
  if (background && !viewController_) return;
  auto holder = std::make_shared<BatchHolder>();
  queue_.push_back(holder);
  if (!background) {
    auto batch = decodeBatch(batchJSON);
    // A batch that does not parse must not hold the ones after it.
    if (!batch) {
      queue_.pop_back();
      return;
    }
    {
      std::lock_guard lock(holder->mutex);
      holder->batch = std::move(*batch);
    }
    admit(*holder);
    return;
  }
  const auto& platform = viewController_->platform();
  std::weak_ptr<TVLCommandQueue> weak = weak_from_this();
  auto runLoop = platform.runLoop;
  platform.backgroundQueue->submit([holder, batchJSON, weak, runLoop] {
    auto batch = decodeBatch(batchJSON);
    {
      // A batch that does not parse is left empty; executePending drops its holder.
      std::lock_guard lock(holder->mutex);
      if (batch) holder->batch = std::move(*batch);
    }
    runLoop->post([weak, holder] {
      auto self = weak.lock();
      if (!self) return;
      self->admit(*holder);
      self->executePending();
    });
  });
}

// Commands beyond the cap of those waiting are answered with an error instead of being queued.
void TVLCommandQueue::admit(BatchHolder& holder) {
  std::vector<TVLCommandRefusal> refusals;
  std::deque<json> excess;
  {
    std::lock_guard lock(holder.mutex);
    refusals = std::move(holder.batch.refusals);
    auto& commands = holder.batch.commands;
    std::size_t room = kMaxWaitingCommands - std::min(waitingCommands_, kMaxWaitingCommands);
    if (commands.size() > room) {
      excess.assign(std::make_move_iterator(commands.begin() + std::ptrdiff_t(room)),
                    std::make_move_iterator(commands.end()));
      commands.resize(room);
    }
    waitingCommands_ += commands.size();
    holder.admitted = true;
  }
  for (const auto& refusal : refusals) refuse(refusal.callbackId, refusal.why);
  for (const auto& command : excess)
    refuse(TVLInvokedUrlCommand::callbackIdOfArray(command), tooManyWaiting());
}

void TVLCommandQueue::executePending() {
  // A nonzero start time doubles as the running mark: a call made from within a command returns
  // here, and the loop already running picks up what was queued.
  if (startExecutionTime_ > 0 || !viewController_) return;
  TVL_ASSERT_MAIN_THREAD();
  startExecutionTime_ = viewController_->platform().runLoop->now();
  {
    // Whatever leaves the slice, the queue is idle again afterwards.
    struct Idle {
      double& start;
      ~Idle() { start = 0; }
    } idle{startExecutionTime_};
    executeSlice();
  }
  // Looked up afresh because plugin code ran in between. The flush comes after the idle reset, so
  // an executePending it sets off is not turned away.
  auto delegate = viewController_ ? viewController_->commandDelegate() : nullptr;
  if (delegate) delegate->flushHeldResults();
}

void TVLCommandQueue::executeSlice() {
  auto& runLoop = *viewController_->platform().runLoop;
  while (!queue_.empty()) {
    // A copy of the pointer, since executeNext may remove the holder from the queue while it is
    // still in use.
    auto holder = queue_.front();
    if (!holder->admitted) break;  // still being parsed: later batches wait, order is kept
    if (!executeNext(*holder)) continue;
    // Checked after a command has run, so each slice makes progress even if one command uses up
    // the whole time. The rest continues in a later turn of the loop, leaving room for other work.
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
    auto& commands = holder.batch.commands;
    if (commands.empty()) {
      // A batch that failed to parse or had every command refused ends up here.
      queue_.pop_front();
      return false;
    }
    // Moved out under the lock but run after its release, because the command may call back into
    // the queue.
    commandArray = std::move(commands.front());
    commands.pop_front();
    --waitingCommands_;
    // The holder goes before its last command runs, so the queue looks right to whatever that
    // command calls.
    if (commands.empty()) queue_.pop_front();
  }
  if (!TVLInvokedUrlCommand::isCommandArray(commandArray)) {
    // Replacing invalid UTF-8 matters here: by default dump throws on it, which would end the
    // slice.
    TVLLog("ERROR: Dropped a malformed command: {}",
           commandArray.dump(-1, ' ', false, json::error_handler_t::replace));
    // True although nothing ran: a command was used up, so the caller checks its time slice.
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
      [weak](const nlohmann::json& value, const std::optional<WebError>& error) {
        auto self = weak.lock();
        if (error || !value.is_string() || !self) return;
        self->enqueueCommandBatch(value.get<std::string>());
        self->executePending();
      });
}

}  // namespace tvl
