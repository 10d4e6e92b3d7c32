#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tvl {

// The desktop entry that makes an application folder an installed application: its Exec line
// hands the opening URL to the launcher, and it claims the URL schemes of Info.json.
class DesktopEntry {
 public:
  DesktopEntry(std::filesystem::path launcher, std::filesystem::path appFolder,
               const nlohmann::json& info);

  std::string text() const;
  // `<application id>.desktop`.
  std::string fileName() const;
  // Writes the entry under $XDG_DATA_HOME/applications; false with `error` set on failure.
  bool install(std::filesystem::path& written, std::string& error) const;

  // The schemes of "CFBundleURLTypes" (every entry's "CFBundleURLSchemes").
  static std::vector<std::string> urlSchemes(const nlohmann::json& info);

 private:
  std::filesystem::path launcher_;
  std::filesystem::path appFolder_;
  std::string applicationId_;
  std::string name_;
  std::vector<std::string> schemes_;
};

}  // namespace tvl
