/*
 * Keeps running stopwatches in one map under their lowercased names and logs the elapsed
 * milliseconds when one is removed. Adding a name that is already running keeps the first start
 * time, and removing an unknown name changes nothing; both are logged.
 */
#include "runtime/TVLTimer.h"

#include "platform/MainThread.h"
#include "platform/Text.h"
#include "runtime/TVLLog.h"

namespace tvl {

void TVLTimerItem::log() const {
  // An item that has not ended is measured up to now.
  auto end = ended.value_or(Clock::now());
  double ms = std::chrono::duration<double, std::milli>(end - started).count();
  TVLLogVerbose("[TVLTimer][{}] {:f}ms", name, ms);
}

TVLTimer& TVLTimer::sharedInstance() {
  static TVLTimer timer;
  return timer;
}

void TVLTimer::add(const std::string& name) {
  TVL_ASSERT_MAIN_THREAD();
  auto key = asciiLowercase(name);
  if (items_.count(key)) {
    TVLLog("Timer called '{}' already exists.", name);
    return;
  }
  items_[key] = TVLTimerItem{name, TVLTimerItem::Clock::now(), std::nullopt};
}

void TVLTimer::remove(const std::string& name) {
  TVL_ASSERT_MAIN_THREAD();
  auto it = items_.find(asciiLowercase(name));
  if (it == items_.end()) {
    TVLLog("Timer called '{}' does not exist.", name);
    return;
  }
  it->second.ended = TVLTimerItem::Clock::now();
  it->second.log();
  items_.erase(it);
}

}  // namespace tvl
