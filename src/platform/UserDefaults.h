#pragma once

#include <optional>
#include <string>

namespace tvl {

// The application's persistent key-value store.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  virtual std::optional<std::string> stringForKey(const std::string& key) const = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  // Writes pending changes to storage; answers false when that failed.
  virtual bool synchronize() = 0;
};

}  // namespace tvl
