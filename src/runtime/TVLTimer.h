#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace tvl {

struct TVLTimerItem {
  using Clock = std::chrono::steady_clock;

  std::string name;
  Clock::time_point started;
  std::optional<Clock::time_point> ended;

  void log() const;
};

// Named stopwatches that log how long something took. Main thread only, but for
// `sharedInstance`, which any thread may ask for.
class TVLTimer {
 public:
  static TVLTimer& sharedInstance();
  static void start(const std::string& name) { sharedInstance().add(name); }
  static void stop(const std::string& name) { sharedInstance().remove(name); }
  static void clearAll() { sharedInstance().removeAll(); }

  void add(const std::string& name);
  void remove(const std::string& name);
  void removeAll() { items_.clear(); }
  const std::map<std::string, TVLTimerItem>& items() const { return items_; }
  void setItems(std::map<std::string, TVLTimerItem> items) { items_ = std::move(items); }

 private:
  std::map<std::string, TVLTimerItem> items_;
};

}  // namespace tvl
