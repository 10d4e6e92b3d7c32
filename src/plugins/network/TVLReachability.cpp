/*
 * Watches one network target and turns its flags into a status. The factories all end in make,
 * which yields nothing without a target. After startNotifier, a change posts a notification
 * carrying the object's bare address, and fromNotificationObject turns that address back into a
 * shared pointer through the live set. The set is guarded by liveMutex, while starting, stopping
 * and status queries belong to the main thread.
 */
#include "plugins/network/TVLReachability.h"

#include <cassert>
#include <mutex>
#include <set>

#include "platform/MainThread.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

// Notifications carry bare object identities; this tells which of them are live reachability
// objects.
std::mutex liveMutex;
std::set<const TVLReachability*> live;

}  // namespace

TVLReachability::TVLReachability(std::shared_ptr<ReachabilityTarget> reachabilityRef,
                                 std::shared_ptr<NotificationCenter> center)
    : reachabilityRef_(std::move(reachabilityRef)), center_(std::move(center)) {
  std::lock_guard lock(liveMutex);
  live.insert(this);
}

TVLReachability::~TVLReachability() {
  // Clears the callback while the object is still whole. As stopNotifier asserts the main thread,
  // the last reference has to be released there.
  stopNotifier();
  std::lock_guard lock(liveMutex);
  live.erase(this);
}

std::shared_ptr<TVLReachability> TVLReachability::make(std::shared_ptr<ReachabilityTarget> target,
                                                       std::shared_ptr<NotificationCenter> center) {
  if (!target) return nullptr;
  return std::make_shared<TVLReachability>(std::move(target), std::move(center));
}

std::shared_ptr<TVLReachability> TVLReachability::reachabilityWithHostName(
    Reachability& system, std::shared_ptr<NotificationCenter> center, const std::string& host) {
  return make(system.targetWithHostName(host), std::move(center));
}

std::shared_ptr<TVLReachability> TVLReachability::reachabilityWithAddress(
    Reachability& system, std::shared_ptr<NotificationCenter> center, const IPAddress& address) {
  return make(system.targetWithAddress(address), std::move(center));
}

std::shared_ptr<TVLReachability> TVLReachability::reachabilityForInternetConnection(
    Reachability& system, std::shared_ptr<NotificationCenter> center) {
  return reachabilityWithAddress(system, std::move(center), IPAddress::zeroIPv4());
}

std::shared_ptr<TVLReachability> TVLReachability::fromNotificationObject(const void* object) {
  std::lock_guard lock(liveMutex);
  // The address is looked up before it is dereferenced, so null or another object's identity
  // yields nothing. An object whose destruction has begun but is still listed fails the weak lock
  // and yields nothing too.
  auto it = live.find(static_cast<const TVLReachability*>(object));
  if (it == live.end()) return nullptr;
  return const_cast<TVLReachability*>(*it)->weak_from_this().lock();
}

bool TVLReachability::startNotifier() {
  TVL_ASSERT_MAIN_THREAD();
  // This object owns the target, so a strong reference in the target's callback would form a
  // cycle.
  std::weak_ptr<TVLReachability> weak = weak_from_this();
  auto callback = [weak] {
    auto self = weak.lock();
    if (!self) {
      TVLLog("info was NULL in ReachabilityCallback");
      return;
    }
    if (self->center_) self->center_->post(kNetworkReachabilityChangedNotification, self.get());
  };
  // The callback is in place before scheduling, so that no change is signalled without a receiver.
  if (!reachabilityRef_->setCallback(callback)) return false;
  return reachabilityRef_->schedule();
}

void TVLReachability::stopNotifier() {
  TVL_ASSERT_MAIN_THREAD();
  reachabilityRef_->setCallback({});
  reachabilityRef_->unschedule();
}

NetworkStatus TVLReachability::currentReachabilityStatus() const {
  TVL_ASSERT_MAIN_THREAD();
  assert(reachabilityRef_ && "currentNetworkStatus called with NULL reachabilityRef");
  auto flags = reachabilityRef_->flags();
  // Flags that cannot be read count as not reachable.
  return flags ? networkStatusForFlags(*flags) : NotReachable;
}

bool TVLReachability::connectionRequired() const {
  TVL_ASSERT_MAIN_THREAD();
  assert(reachabilityRef_ && "connectionRequired called with NULL reachabilityRef");
  auto flags = reachabilityRef_->flags();
  return flags && (*flags & ReachabilityFlagsConnectionRequired);
}

NetworkStatus TVLReachability::networkStatusForFlags(std::uint32_t flags) {
  if (!(flags & ReachabilityFlagsReachable)) return NotReachable;
  // Mobile is decided before the connection flags are looked at; callers learn of a pending
  // connection from connectionRequired.
  if (flags & ReachabilityFlagsIsWWAN) return ReachableViaWWAN;
  // Reachable, ConnectionRequired and ConnectionOnDemand together give ReachableViaWiFi; adding
  // InterventionRequired skips this branch and ends in NotReachable.
  if ((flags & (ReachabilityFlagsConnectionOnDemand | ReachabilityFlagsConnectionOnTraffic)) &&
      !(flags & ReachabilityFlagsInterventionRequired))
    return ReachableViaWiFi;
  if (!(flags & ReachabilityFlagsConnectionRequired)) return ReachableViaWiFi;
  return NotReachable;
}

}  // namespace tvl
