#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tvl {

// Hands URLs to the applications the desktop has for them.
class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  // Why no application took a URL; none when one did.
  using Failure = std::optional<std::string>;
  // The completion, when given, tells on the main thread whether an application took it.
  virtual void openURL(const std::string& url,
                       std::function<void(const Failure&)> completion = {}) = 0;
  // True when some application handles the URL's scheme.
  virtual bool canOpenURL(const std::string& url) const = 0;
};

}  // namespace tvl
