#include "platform/sim/SimReachability.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace tvl {

std::optional<std::uint32_t> SimReachability::Target::flags() const {
  if (!network_.flagsReadable) return std::nullopt;
  return network_.currentFlags;
}

bool SimReachability::Target::setCallback(std::function<void()> newCallback) {
  if (newCallback && !network_.canSetCallback) return false;
  callback = std::move(newCallback);
  return true;
}

bool SimReachability::Target::schedule() {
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

std::shared_ptr<ReachabilityTarget> SimReachability::targetWithAddress(const sockaddr& address) {
  auto target = make();
  if (!target) return nullptr;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.sa_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  } else if (address.sa_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
  }
  target->address = text;
  return target;
}

void SimReachability::fireChange() {
  std::vector<std::shared_ptr<Target>> live;
  for (const auto& weak : targets)
    if (auto target = weak.lock(); target && target->scheduled && target->callback)
      live.push_back(target);
  for (const auto& target : live) target->callback();
}

void SimReachability::changeRadioAccessTechnology(std::optional<std::string> technology) {
  radioTechnology = std::move(technology);
  center_->post(RadioAccessTechnologyDidChangeNotification);
}

}  // namespace tvl
