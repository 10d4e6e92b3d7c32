#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/CommandDecoding.h"
#include "runtime/TVLInvokedUrlCommand.h"

namespace tvl {

class TVLPlugin;
class TVLViewController;

// Runs the page's commands on the main thread: single commands at once, batches in arrival
// order within a slice of 8 ms per turn of the main loop.
class TVLCommandQueue : public std::enable_shared_from_this<TVLCommandQueue> {
 public:
  static constexpr double kTimeSliceSeconds = 0.008;
  // What the page may send: far above what pages do (the benchmarks send 10 MB arguments and
  // 10,000 commands a batch), low enough that a page cannot exhaust the host.
  static constexpr std::size_t kMaxMessageBytes = std::size_t(64) << 20;
  static constexpr std::size_t kMaxWaitingCommands = 100000;

  explicit TVLCommandQueue(TVLViewController* viewController) : viewController_(viewController) {}

  bool execute(const TVLInvokedUrlCommand& command);
  void enqueueCommandBatch(const std::string& batchJSON);
  void executePending();
  void fetchCommandsFromJs();
  bool currentlyExecuting() const { return startExecutionTime_ > 0; }
  // True while a command runs, whoever runs it; its results reach the page in this turn.
  bool runningCommand() const { return runningCommands_ > 0; }
  void resetRequestId() { lastCommandQueueFlushRequestId_ = 0; }
  void dispose() { viewController_ = nullptr; }

  // Refuses a command that the host will not run: one log line saying why, and an error answer
  // saying why when its callback id could be read. Main thread.
  void refuse(const std::optional<std::string>& callbackId, const std::string& why);
  // The reasons, as the log and the page hear them.
  static std::string nestedTooDeeply();
  static std::string tooLarge(std::size_t bytes);
  static std::string tooManyWaiting();

 private:
  void answerMissingClass(const TVLInvokedUrlCommand& command);
  struct Batch {
    std::deque<json> commands;
    // The commands refused while the batch was read.
    std::vector<TVLCommandRefusal> refusals;
  };
  // Empty while its batch is parsed on the background queue.
  struct BatchHolder {
    std::mutex mutex;
    Batch batch;
    // Main thread: the batch is in, counted against the cap, its refusals answered.
    bool admitted = false;
  };

  static std::optional<Batch> decodeBatch(const std::string& text);
  void admit(BatchHolder& holder);
  bool run(TVLPlugin& plugin, const TVLInvokedUrlCommand& command);
  void executeSlice();
  bool executeNext(BatchHolder& holder);

  std::int64_t lastCommandQueueFlushRequestId_ = 0;
  TVLViewController* viewController_;
  std::deque<std::shared_ptr<BatchHolder>> queue_;
  std::size_t waitingCommands_ = 0;  // in admitted batches
  double startExecutionTime_ = 0;
  int runningCommands_ = 0;
};

}  // namespace tvl
