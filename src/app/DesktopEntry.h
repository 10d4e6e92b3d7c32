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
  // `launcher` is a path or a program on the PATH; `icon` an icon theme's name, or empty.
  DesktopEntry(std::filesystem::path launcher, std::filesystem::path appFolder,
               const nlohmann::json& info, std::string icon = {});

  std::string text() const;
  // `<application id>.desktop`.
  std::string fileName() const;
  const std::string& applicationId() const { return applicationId_; }
  const std::string& name() const { return name_; }
  // Writes the entry under $XDG_DATA_HOME/applications and makes it the default for its
  // schemes; false with `error` set on failure.
  bool install(std::filesystem::path& written, std::string& error) const;
  // Removes what `install` wrote; false with `error` set when there was nothing to remove.
  bool uninstall(std::filesystem::path& removed, std::string& error) const;
  static std::filesystem::path applicationsFolder();

  // The schemes of "CFBundleURLTypes" (every entry's "CFBundleURLSchemes").
  static std::vector<std::string> urlSchemes(const nlohmann::json& info);

 private:
  std::filesystem::path launcher_;
  std::filesystem::path appFolder_;
  std::string applicationId_;
  std::string name_;
  std::string icon_;
  std::vector<std::string> schemes_;
};

}  // namespace tvl
