#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/SystemOpener.h"

namespace tvl {

// Records the URLs opened; a test says which schemes have an application.
class SimSystemOpener : public SystemOpener {
 public:
  void openURL(const std::string& url, std::function<void(const Failure&)> completion) override {
    opened.push_back(url);
    if (!completion) return;
    if (canOpenURL(url) && !failure) return completion(std::nullopt);
    completion(failure.value_or("no application for " + url));
  }
  bool canOpenURL(const std::string& url) const override {
    auto colon = url.find(':');
    return colon != std::string::npos && handledSchemes.count(url.substr(0, colon)) > 0;
  }

  std::set<std::string> handledSchemes = {"http", "https", "mailto", "tel", "sms"};
  std::vector<std::string> opened;
  // Why an application that handles the scheme could not be started.
  Failure failure;
};

}  // namespace tvl
