#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

// Hands each URL that opened the application to the page's handleOpenURL function, holding
// the latest one back until the first page has loaded. Main thread only.
class TVLHandleOpenURL : public TVLPlugin {
 public:
  void pluginInitialize() override;

  void applicationLaunchedWithUrl(const Notification& notification);
  void applicationPageDidLoad(const Notification& notification);
  void processOpenUrl(const std::string& url, bool pageLoaded);

  const std::optional<std::string>& url() const { return url_; }
  bool pageLoaded() const { return pageLoaded_; }

 private:
  std::optional<std::string> url_;
  bool pageLoaded_ = false;
  std::vector<Observation> observations_;
};

}  // namespace tvl
