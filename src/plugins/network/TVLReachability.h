#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"

namespace tvl {

inline constexpr const char* kNetworkReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

enum NetworkStatus : int { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// One route watched through the system's reachability; while its notifier runs, every change
// is posted as kNetworkReachabilityChangedNotification with this object. Main thread only.
class TVLReachability : public std::enable_shared_from_this<TVLReachability> {
 public:
  // Nothing when the system cannot watch that host or address.
  static std::shared_ptr<TVLReachability> reachabilityWithHostName(
      Reachability& system, std::shared_ptr<NotificationCenter> center, const std::string& host);
  static std::shared_ptr<TVLReachability> reachabilityWithAddress(
      Reachability& system, std::shared_ptr<NotificationCenter> center, const IPAddress& address);
  // The default route: the IPv4 zero address.
  static std::shared_ptr<TVLReachability> reachabilityForInternetConnection(
      Reachability& system, std::shared_ptr<NotificationCenter> center);
  // The live reachability object a notification names, or nothing for any other object.
  static std::shared_ptr<TVLReachability> fromNotificationObject(const void* object);

  TVLReachability(std::shared_ptr<ReachabilityTarget> reachabilityRef,
                  std::shared_ptr<NotificationCenter> center);
  ~TVLReachability();
  TVLReachability(const TVLReachability&) = delete;
  TVLReachability& operator=(const TVLReachability&) = delete;

  bool startNotifier();
  void stopNotifier();
  NetworkStatus currentReachabilityStatus() const;
  bool connectionRequired() const;
  static NetworkStatus networkStatusForFlags(std::uint32_t flags);

 private:
  static std::shared_ptr<TVLReachability> make(std::shared_ptr<ReachabilityTarget> target,
                                               std::shared_ptr<NotificationCenter> center);

  std::shared_ptr<ReachabilityTarget> reachabilityRef_;
  std::shared_ptr<NotificationCenter> center_;
};

}  // namespace tvl
