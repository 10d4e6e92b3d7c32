#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"

namespace tvl {

// A network that a test sets: every target reads the same flags; `fireChange` calls the
// callbacks of the scheduled targets, as the system does when the route changes.
class SimReachability : public Reachability {
 public:
  class Target : public ReachabilityTarget {
   public:
    explicit Target(SimReachability& network) : network_(network) {}
    std::optional<std::uint32_t> flags() const override;
    bool setCallback(std::function<void()> callback) override;
    bool schedule() override;
    void unschedule() override { scheduled = false; }

    std::string hostName;
    std::optional<IPAddress> address;
    std::function<void()> callback;
    bool scheduled = false;

   private:
    SimReachability& network_;
  };

  explicit SimReachability(std::shared_ptr<NotificationCenter> center)
      : center_(std::move(center)) {}

  std::shared_ptr<ReachabilityTarget> targetWithHostName(const std::string& host) override;
  std::shared_ptr<ReachabilityTarget> targetWithAddress(const IPAddress& address) override;
  std::optional<std::string> currentRadioAccessTechnology() const override {
    return radioTechnology;
  }

  // Calls the callback of every scheduled target still alive.
  void fireChange();
  // Sets the technology and posts its change notification.
  void changeRadioAccessTechnology(std::optional<std::string> technology);

  std::uint32_t currentFlags = ReachabilityFlagsReachable;
  bool flagsReadable = true;
  bool canMakeTargets = true;
  bool canSetCallback = true;
  bool canSchedule = true;
  std::optional<std::string> radioTechnology;
  std::vector<std::weak_ptr<Target>> targets;

 private:
  std::shared_ptr<Target> make();

  std::shared_ptr<NotificationCenter> center_;
};

}  // namespace tvl
