#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/URL.h"
#include "web/TVLAllowListPattern.h"

namespace tvl {

// The URL patterns of allow-list entries, in entry order, and the schemes they name. The web
// schemes (http, https, ftp, ftps) are always permitted. Main thread only once built.
class TVLAllowList {
 public:
  explicit TVLAllowList(const std::vector<std::string>& entries);

  void addAllowListEntry(const std::string& entry);
  bool schemeIsAllowed(const std::string& scheme) const;
  bool URLIsAllowed(const URL& url, bool logFailure = true) const;
  std::string errorStringForURL(const URL& url) const;
  static bool isIPv4Address(const std::string& host);

  // Absent after the entry "*": everything is allowed.
  const std::optional<std::vector<TVLAllowListPattern>>& allowList() const { return allowList_; }
  // Absent once an entry used the scheme "*": every scheme is permitted.
  const std::optional<std::set<std::string>>& permittedSchemes() const { return permittedSchemes_; }

 private:
  std::optional<std::vector<TVLAllowListPattern>> allowList_ = std::vector<TVLAllowListPattern>();
  std::optional<std::set<std::string>> permittedSchemes_ = std::set<std::string>();
};

}  // namespace tvl
