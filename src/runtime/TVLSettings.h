#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tvl {

// Only the declaration of the JSON value: this header is read by nearly every file.
using json = nlohmann::ordered_json;

// The preferences of config.xml: names compared without regard to case, values as written
// (or any value code stores).
class TVLSettings {
 public:
  std::optional<json> tavolinSettingForKey(const std::string& key) const;
  // The value when it is a string.
  std::optional<std::string> tavolinStringSettingForKey(const std::string& key) const;
  bool tavolinBoolSettingForKey(const std::string& key, bool defaultValue) const;
  double tavolinFloatSettingForKey(const std::string& key, double defaultValue) const;
  void setTavolinSettingForKey(json value, const std::string& key);
  void removeTavolinSettingForKey(const std::string& key);

  const std::map<std::string, json>& values() const { return values_; }

 private:
  std::map<std::string, json> values_;
};

}  // namespace tvl
