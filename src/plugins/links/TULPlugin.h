#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/URL.h"
#include "plugins/links/TULHost.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLPluginResult.h"
#include "runtime/TVLUserActivityHandler.h"

namespace tvl {

// The "UniversalLinks" service: matches the web links that open the application to the
// configured hosts and hands them to the page's subscriber of the link's event name. One link
// that no subscriber has taken yet is kept until one subscribes. Main thread only.
class TULPlugin : public TVLPlugin, public TVLUserActivityHandler {
 public:
  TULPlugin();

  void jsSubscribeForEvent(const TVLInvokedUrlCommand& command);
  void jsUnsubscribeFromEvent(const TVLInvokedUrlCommand& command);

  void pluginInitialize() override;
  void handleOpenURL(const Notification& notification) override;
  void onAppTerminate() override;
  // True when a configured host claims the activity's link.
  bool handleUserActivity(const UserActivity& activity) override;

  // Reads the configuration while no host list could be read yet.
  void localInit();
  // www/ul.json when the site has one (even when it cannot be read), else config.xml.
  std::optional<std::vector<TULHost>> getSupportedHostsFromPreferences() const;
  // The first host whose name matches the whole host of the link, ignoring case.
  std::optional<TULHost> findHostByURL(const URL& url) const;
  void storeEventWithHost(const TULHost& host, const URL& originalURL);
  void tryToConsumeEvent();

 private:
  // True when a configured host claims the link.
  bool storeEventForLink(const std::string& text);

  std::optional<std::vector<TULHost>> supportedHosts_;
  std::optional<TVLPluginResult> storedEvent_;
  // Event name to the callback of its one subscriber.
  std::map<std::string, std::string> subscribers_;
};

}  // namespace tvl
