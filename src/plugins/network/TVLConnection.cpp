/*
 * Keeps one word for the current connection and sends it to the page. Initialization computes the
 * first word, starts the notifier and registers the observers; reachability notifications then
 * lead to updateReachability, which recomputes the word and sends it only if it differs. Going to
 * the background stops the notifier; returning starts it again and compares at once, so a change
 * missed in between is still reported.
 */
#include "plugins/network/TVLConnection.h"

#include <set>

#include "platform/DeviceFacts.h"
#include "platform/MainThread.h"
#include "plugins/device/TVLSystemVersion.h"
#include "plugins/network/TVLReachability.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLConnection)

namespace {

// A missing or unlisted technology still answers "cellular", since the caller has already found
// the connection to be mobile.
std::string radioWord(const std::optional<std::string>& technology) {
  static const std::set<std::string> secondGeneration = {RadioAccessTechnologyGPRS,
                                                         RadioAccessTechnologyEdge};
  static const std::set<std::string> thirdGeneration = {
      RadioAccessTechnologyWCDMA,        RadioAccessTechnologyHSDPA,
      RadioAccessTechnologyHSUPA,        RadioAccessTechnologyCDMA1x,
      RadioAccessTechnologyCDMAEVDORev0, RadioAccessTechnologyCDMAEVDORevA,
      RadioAccessTechnologyCDMAEVDORevB, RadioAccessTechnologyeHRPD};
  if (!technology) return "cellular";
  if (secondGeneration.count(*technology)) return "2g";
  if (thirdGeneration.count(*technology)) return "3g";
  if (*technology == RadioAccessTechnologyLTE) return "4g";
  return "cellular";
}

}  // namespace

TVLConnection::TVLConnection() {
  defineActions<TVLConnection>({{"getConnectionInfo:", &TVLConnection::getConnectionInfo}});
}

void TVLConnection::pluginInitialize() {
  TVL_ASSERT_MAIN_THREAD();
  const Platform& system = platform();
  connectionType_ = "none";
  if (system.reachability)
    internetReach_ = TVLReachability::reachabilityForInternetConnection(
        *system.reachability, system.notificationCenter);
  // The word is set before the notifier starts, so that the first change is compared with a
  // measured state and not with the initial "none".
  connectionType_ = w3cConnectionTypeFor(internetReach_.get());
  if (internetReach_) internetReach_->startNotifier();
  if (!system.notificationCenter) return;
  // A strong reference in the observers could keep the plugin alive as long as they are
  // registered; with a weak one, a late notification does nothing.
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  auto on = [&](const char* name, std::function<void(TVLConnection&, const Notification&)> call) {
    observations_.push_back(
        system.notificationCenter->addObserver(name, [weak, call](const Notification& n) {
          // The cast holds because the weak pointer was taken from this object, which is a
          // TVLConnection.
          if (auto self = weak.lock()) call(static_cast<TVLConnection&>(*self), n);
        }));
  };
  auto update = [](TVLConnection& c, const Notification& n) { c.updateConnectionType(n); };
  on(kNetworkReachabilityChangedNotification, update);
  on(RadioAccessTechnologyDidChangeNotification, update);
  on(ApplicationDidEnterBackgroundNotification, [](TVLConnection& c, auto&) { c.onPause(); });
  on(ApplicationWillEnterForegroundNotification, [](TVLConnection& c, auto&) { c.onResume(); });
}

void TVLConnection::getConnectionInfo(const TVLInvokedUrlCommand& command) {
  TVL_ASSERT_MAIN_THREAD();
  callbackId_ = command.callbackId();
  sendPluginResult();
}

void TVLConnection::sendPluginResult() {
  TVL_ASSERT_MAIN_THREAD();
  auto result = TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, connectionType_);
  // The callback must outlive this answer, since later changes are sent through it.
  result.setKeepCallbackAsBool(true);
  TVLPlugin::sendPluginResult(result, callbackId_);
}

std::string TVLConnection::w3cConnectionTypeFor(const TVLReachability* reachability) const {
  // Without a reachability object nothing can be reached.
  NetworkStatus status = reachability ? reachability->currentReachabilityStatus() : NotReachable;
  switch (status) {
    case NotReachable:
      return "none";
    case ReachableViaWiFi:
      // Reachable is not yet connected: the flags Reachable, ConnectionRequired and
      // ConnectionOnDemand give ReachableViaWiFi, but the connection still has to be made, so the
      // word is "none".
      return reachability->connectionRequired() ? "none" : "wifi";
    case ReachableViaWWAN: {
      if (reachability->connectionRequired()) return "none";
      const Platform& system = platform();
      std::string version = system.deviceFacts ? system.deviceFacts->systemVersion() : "";
      // A device at "6.1" answers "cellular" even on LTE; one at "7.0" goes on to radioWord.
      if (TVLCompareSystemVersion(version, "7.0") < 0) return "cellular";
      return radioWord(system.reachability ? system.reachability->currentRadioAccessTechnology()
                                           : std::nullopt);
    }
  }
  return "unknown";
}

bool TVLConnection::isCellularConnection(const std::string& word) {
  return word == "2g" || word == "3g" || word == "4g" || word == "cellular";
}

void TVLConnection::updateReachability(const std::shared_ptr<TVLReachability>& reachability) {
  if (reachability) {
    std::string word = w3cConnectionTypeFor(reachability.get());
    // From "wifi" to "wifi" nothing is sent; from "wifi" to "4g" the new word is stored first and
    // then sent. Without a reachability object the stored word is sent unchanged.
    if (word == connectionType_) return;
    connectionType_ = word;
  }
  sendPluginResult();
}

void TVLConnection::updateConnectionType(const Notification& notification) {
  TVL_ASSERT_MAIN_THREAD();
  // A notification whose object is not a live reachability object is ignored.
  if (auto reachability = TVLReachability::fromNotificationObject(notification.object))
    updateReachability(reachability);
}

void TVLConnection::onPause() {
  TVL_ASSERT_MAIN_THREAD();
  if (internetReach_) internetReach_->stopNotifier();
}

void TVLConnection::onResume() {
  TVL_ASSERT_MAIN_THREAD();
  if (!internetReach_) return;
  internetReach_->startNotifier();
  updateReachability(internetReach_);
}

}  // namespace tvl
