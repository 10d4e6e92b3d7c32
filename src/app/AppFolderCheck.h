#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "FolderBundle.h"

namespace tvl {

// What would make an application folder run, install or be packaged as something other than
// what it says it is: a config.xml or Info.json that is not well-formed, or an identifier that
// is missing or no application id. A problem is one line naming the file, the line and the key.
// A folder without Info.json runs and installs as org.tavolin.apps.<folder name>; a package
// needs the file, and a version Debian can order.
class AppFolderCheck {
 public:
  explicit AppFolderCheck(std::filesystem::path folder);

  // For run and install: the first problem, or nothing.
  std::optional<std::string> problem() const;
  // For package: the same, and Info.json with an identifier and a Debian version.
  std::optional<std::string> packagingProblem() const;
  // Whether the folder has no Info.json, and so runs under the identifier drawn from its name.
  bool lacksInfoDictionary() const;

  // "CFBundleShortVersionString" as Debian orders versions: a digit first, then letters,
  // digits and ".+~", with an optional "-revision".
  static bool isDebianVersion(const std::string& version);

 private:
  std::optional<std::string> configProblem() const;
  std::optional<std::string> identifierProblem() const;
  std::optional<std::string> versionProblem() const;
  std::string where(const char* key) const;

  std::filesystem::path folder_;
  std::filesystem::path info_;
  FolderBundle bundle_;
};

}  // namespace tvl
