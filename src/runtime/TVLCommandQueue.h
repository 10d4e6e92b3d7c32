#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/TVLInvokedUrlCommand.h"

namespace tvl {

class TVLPlugin;
class TVLViewController;

// Runs the page's commands on the main thread: single commands at once, batches in arrival
// order within a slice of 8 ms per turn of the main loop.
class TVLCommandQueue : public std::enable_shared_from_this<TVLCommandQueue> {
 public:
  static constexpr double kTimeSliceSeconds = 0.008;
  static constexpr std::size_t kBackgroundParseLength = 4096;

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

 private:
  // Empty while its batch is parsed on the background queue.
  struct BatchHolder {
    std::mutex mutex;
    bool filled = false;
    std::deque<json> batch;
  };

  static std::optional<std::deque<json>> parseBatch(const std::string& text);
  bool run(TVLPlugin& plugin, const TVLInvokedUrlCommand& command);
  void executeSlice();
  bool executeNext(BatchHolder& holder);

  std::int64_t lastCommandQueueFlushRequestId_ = 0;
  TVLViewController* viewController_;
  std::deque<std::shared_ptr<BatchHolder>> queue_;
  double startExecutionTime_ = 0;
  int runningCommands_ = 0;
};

// Length of UTF-8 text in UTF-16 code units.
std::size_t TVLUTF16Length(const std::string& text);

}  // namespace tvl
