/*
 * Plays network reachability from flags that a test sets. Targets read those flags through a
 * reference to the network, which must therefore outlive them. The network holds its targets
 * weakly, so a target lives only as long as its user keeps it.
 */
#include "SimReachability.h"

#include "platform/MainThread.h"

namespace tvl {

std::optional<std::uint32_t> SimReachability::Target::flags() const {
  if (!network_.flagsReadable) return std::nullopt;
  return network_.currentFlags;
}

bool SimReachability::Target::setCallback(std::function<void()> newCallback) {
  TVL_ASSERT_MAIN_THREAD();
  // Only a real callback can be refused; an empty one still clears the old.
  if (newCallback && !network_.canSetCallback) return false;
  callback = std::move(newCallback);
  return true;
}

bool SimReachability::Target::schedule() {
  TVL_ASSERT_MAIN_THREAD();
  if (!network_.canSchedule) return false;
  scheduled = true;
  return true;
}

std::shared_ptr<SimReachability::Target> SimReachability::make() {
  if (!canMakeTargets) return nullptr;
  auto target = std::make_shared<Target>(*this);
  targets.push_back(target);
  return target;
}

std::shared_ptr<ReachabilityTarget> SimReachability::targetWithHostName(const std::string& host) {
  auto target = make();
  if (target) target->hostName = host;
  return target;
}

std::shared_ptr<ReachabilityTarget> SimReachability::targetWithAddress(const IPAddress& address) {
  auto target = make();
  if (target) target->address = address;
  return target;
}

void SimReachability::fireChange() {
  // Strong references are gathered first, so callbacks may create or release targets without
  // disturbing the iteration.
  std::vector<std::shared_ptr<Target>> live;
  for (const auto& weak : targets)
    if (auto target = weak.lock(); target && target->scheduled && target->callback)
      live.push_back(target);
  for (const auto& target : live) target->callback();
}

void SimReachability::changeRadioAccessTechnology(std::optional<std::string> technology) {
  // Stored before posting, so an observer that asks for the technology gets the new one.
  radioTechnology = std::move(technology);
  center_->post(RadioAccessTechnologyDidChangeNotification);
}

}  // namespace tvl
