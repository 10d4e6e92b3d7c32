#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tvl {

// A Debian package of an application folder, built with dpkg-deb: what the application runs
// (config.xml, Info.json, www/, the *.bundle resource folders, the icon file and the service
// modules config.xml names) under /usr/share/<application id>/, a desktop entry with its icon
// and URL schemes, and a dependency on the host's package. An application with service modules
// is a package of this machine's architecture under /usr/lib/<application id>/, which depends
// on a host of the SDK's ABI and on the libraries its modules use. The maintainer comes from DEBFULLNAME and DEBEMAIL, as
// Debian's own tools take it.
class AppPackage {
 public:
  explicit AppPackage(std::filesystem::path appFolder);

  // Writes <package>_<version>_<architecture>.deb into `outFolder`: the file, or nothing with
  // `error` set.
  std::optional<std::filesystem::path> build(const std::filesystem::path& outFolder,
                                             std::string& error) const;

  // The package's name: the application id in lower case, "_" as "-".
  const std::string& packageName() const { return package_; }
  // "CFBundleShortVersionString" when it is a Debian version (the launcher refuses to package
  // any other), else "0.0.0".
  const std::string& version() const { return version_; }
  // "Name <address>" from DEBFULLNAME (else the account's name) and DEBEMAIL; nothing when
  // DEBEMAIL is not set.
  static std::optional<std::string> maintainerFromEnvironment();

 private:
  bool stage(const std::filesystem::path& root, const std::filesystem::path& outFolder,
             const std::string& maintainer, std::string& error) const;
  std::vector<std::filesystem::path> shippedEntries() const;
  std::string architecture() const;
  std::filesystem::path installedFolder() const;
  bool checkModules(std::string& error) const;
  std::optional<std::string> moduleDepends(const std::filesystem::path& root, std::string& error) const;
  bool copyFolder(const std::filesystem::path& target, const std::filesystem::path& outFolder,
                  std::string& error) const;
  void copyEntry(const std::filesystem::path& entry, const std::filesystem::path& target,
                 const std::filesystem::path& outFolder, std::error_code& code) const;
  std::string synopsis() const;
  std::string longDescription() const;
  bool writeDocs(const std::filesystem::path& root, const std::string& maintainer, std::string& error) const;
  bool writeControl(const std::filesystem::path& root, const std::string& maintainer, const std::string& depends,
                    std::string& error) const;

  std::filesystem::path appFolder_;
  nlohmann::json info_;
  std::string applicationId_;
  std::string package_;
  std::string version_;
  std::string name_;
  std::string description_;
  // The service modules config.xml names, relative to the folder.
  std::vector<std::filesystem::path> modules_;
};

}  // namespace tvl
