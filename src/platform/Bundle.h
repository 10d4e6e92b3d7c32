#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tvl {

// The application folder: config.xml, Info.json and the packaged site.
class Bundle {
 public:
  virtual ~Bundle() = default;

  virtual std::filesystem::path bundlePath() const = 0;
  // The file or folder named `name` (with `type` as its extension when not empty) inside the
  // sub-folder `directory` of the bundle, when it exists and lies inside the bundle.
  virtual std::optional<std::filesystem::path> pathForResource(
      const std::string& name, const std::string& type = "",
      const std::string& directory = "") const = 0;
  // The information dictionary (Info.json); an empty object when the file is missing or bad.
  virtual const nlohmann::json& infoDictionary() const = 0;

  // Null when the key is absent.
  nlohmann::json objectForInfoDictionaryKey(const std::string& key) const {
    const auto& info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? nlohmann::json() : *it;
  }
  std::string stringForInfoDictionaryKey(const std::string& key) const {
    auto value = objectForInfoDictionaryKey(key);
    return value.is_string() ? value.get<std::string>() : std::string();
  }
};

}  // namespace tvl
