#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tvl {

// `tavolin run APP_DIR ...`
struct RunCommand {
  std::filesystem::path appFolder;
  std::vector<std::string> openURLs;
  bool headless = false;
  bool selfTest = false;
  bool automation = false;
  // The developer loop: the Web Inspector, a reload when www/ changes, a dev server's URL.
  bool dev = false;
  std::optional<std::string> devURL;
  // Also the lines that only report a default or how long something took.
  bool verbose = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> timeoutSeconds;
};

// `tavolin create DIR --id ID --name NAME`
struct CreateCommand {
  std::filesystem::path folder;
  std::string identifier;
  std::string name;
};

// `tavolin install APP_DIR` and `tavolin uninstall APP_DIR`
struct InstallCommand {
  std::filesystem::path appFolder;
  bool uninstall = false;
};

// `tavolin package APP_DIR [--out DIR]`
struct PackageCommand {
  std::filesystem::path appFolder;
  std::filesystem::path outFolder = ".";
};

// `tavolin --help`, `tavolin help` and `tavolin COMMAND --help`
struct HelpCommand {};

// `tavolin --version`
struct VersionCommand {};

struct UsageError {
  std::string message;
};

using LauncherCommand =
    std::variant<RunCommand, CreateCommand, InstallCommand, PackageCommand, HelpCommand,
                 VersionCommand, UsageError>;

// Reads the launcher's arguments (without the program name).
LauncherCommand parseLauncherArguments(const std::vector<std::string>& arguments);

extern const char* const kLauncherUsage;
// "tavolin X.Y.Z": the host's version, which its page module also carries.
extern const char* const kLauncherVersion;

}  // namespace tvl
