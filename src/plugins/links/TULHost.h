#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plugins/links/TULPath.h"

namespace tvl {

// One configured web host whose links open the application, with its path rules in order.
class TULHost {
 public:
  static constexpr const char* DefaultScheme = "http";
  static constexpr const char* DefaultEvent = "didLaunchAppFromLink";

  // Absent values take the defaults; the name is lower-cased. A host without a name matches
  // no link.
  TULHost(const std::optional<std::string>& name, std::optional<std::string> scheme,
          std::optional<std::string> event);

  // The host pattern: "*" stands for any run of characters, "?" for one character.
  const std::optional<std::string>& name() const { return name_; }
  // Kept as configured; links of any scheme match.
  const std::string& scheme() const { return scheme_; }
  // The event of links that no path rule claims.
  const std::string& event() const { return event_; }
  void setEvent(std::string event) { event_ = std::move(event); }
  const std::vector<TULPath>& paths() const { return paths_; }

  void addPath(TULPath path);
  void addAllPaths(const std::vector<TULPath>& paths);

 private:
  std::optional<std::string> name_;
  std::string scheme_;
  std::string event_;
  std::vector<TULPath> paths_;
};

}  // namespace tvl
