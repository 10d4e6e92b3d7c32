#pragma once

#include <string>

namespace tvl {

// One path rule of a configured host: links whose path starts with a match of `url` are
// reported under `event`.
class TULPath {
 public:
  // Each "*" of the configured path stands for any run of characters; the rule is lower-cased.
  TULPath(const std::string& urlPath, std::string event);

  // The rule as a regular expression.
  const std::string& url() const { return url_; }
  const std::string& event() const { return event_; }

 private:
  std::string url_;
  std::string event_;
};

}  // namespace tvl
