#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/TVLPlugin.h"

namespace tvl {

class TVLReachability;

// Tells the page its kind of network connection ("none", "wifi", "2g", "3g", "4g",
// "cellular", "unknown") and sends each change to the latest getConnectionInfo callback.
// Main thread only.
class TVLConnection : public TVLPlugin {
 public:
  TVLConnection();

  void pluginInitialize() override;
  void getConnectionInfo(const TVLInvokedUrlCommand& command);

  void sendPluginResult();
  std::string w3cConnectionTypeFor(const TVLReachability* reachability) const;
  static bool isCellularConnection(const std::string& word);
  void updateReachability(const std::shared_ptr<TVLReachability>& reachability);
  void updateConnectionType(const Notification& notification);
  void onPause();
  void onResume();

  const std::string& connectionType() const { return connectionType_; }
  const std::shared_ptr<TVLReachability>& internetReach() const { return internetReach_; }

 private:
  std::string connectionType_ = "none";
  std::shared_ptr<TVLReachability> internetReach_;
  std::optional<std::string> callbackId_;
  std::vector<Observation> observations_;
};

}  // namespace tvl
