/*
 * Turns the command line into one command and ends the process with that command's status. A run
 * is left to LinuxApplication; creating, packaging and installing happen here, each stopping at
 * its first problem, which goes to stderr with a status telling its kind. Packaging and installing
 * share a start: the folder is made absolute, must hold a config.xml and must pass its check
 * before anything is built or written.
 */
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppFolderCheck.h"
#include "app/AppFolderTemplate.h"
#include "app/AppIcon.h"
#include "app/AppPackage.h"
#include "app/DesktopEntry.h"
#include "app/InstallLayout.h"
#include "app/LaunchOptions.h"
#include "app/LinuxApplication.h"
#include "FolderBundle.h"
#include "LinuxPlatform.h"

namespace {

// These follow sysexits.h, so a script can tell a bad command line (64) from unfit content (65), a
// missing input (66) or output that could not be written (73).
constexpr int kExitUsage = 64;
constexpr int kExitDataError = 65;
constexpr int kExitNoInput = 66;
constexpr int kExitCannotCreate = 73;

namespace fs = std::filesystem;

// Each line the launcher writes leads with its level, as the run's lines do.
void report(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s: tavolin: %s\n", level, text.c_str());
}

int create(const tvl::CreateCommand& command) {
  std::string error;
  if (auto problem = tvl::AppFolderTemplate::identifierProblem(command.identifier)) {
    report("ERROR", *problem);
    return kExitUsage;
  }
  if (!tvl::AppFolderTemplate(command.identifier, command.name).write(command.folder, error)) {
    report("ERROR", error);
    return kExitCannotCreate;
  }
  std::string folder = command.folder.string();
  report("INFO", "wrote " + folder);
  std::fprintf(stderr,
               "next: tavolin run %s --dev    (the page reloads when a file under www/ changes)\n"
               "      tavolin package %s      (a Debian package, once DEBEMAIL is set)\n",
               folder.c_str(), folder.c_str());
  return 0;
}

std::optional<fs::path> appFolder(const fs::path& given) {
  std::error_code code;
  // Cleaned as text, with links left unresolved: from /work, "apps/../demo" becomes /work/demo.
  fs::path folder = fs::absolute(given).lexically_normal();
  // With the error code passed in, a folder that cannot be read counts as one without config.xml
  // instead of throwing.
  if (fs::is_regular_file(folder / "config.xml", code)) return folder;
  report("ERROR", folder.string() + " has no config.xml");
  return std::nullopt;
}

// True means there was a problem, so callers leave on true.
bool reportProblem(const std::optional<std::string>& problem) {
  if (problem) report("ERROR", *problem);
  return problem.has_value();
}

fs::path iconsFolder() { return fs::path(g_get_user_data_dir()) / "icons"; }

// The icon is a theme's, named after the application, so that menus find it in any size.
int install(const tvl::InstallCommand& command) {
  auto folder = appFolder(command.appFolder);
  if (!folder) return kExitNoInput;
  if (reportProblem(tvl::AppFolderCheck(*folder).problem())) return kExitDataError;
  auto info = tvl::FolderBundle(*folder).infoDictionary();
  // The id names the icon and the entry and is derived from the folder, so uninstalling also needs
  // the folder present and passing its check.
  std::string id = tvl::LinuxPlatform::applicationIdFor(info, *folder);
  tvl::DesktopEntry entry(tvl::InstallLayout::launcher(), *folder, info, id);
  tvl::AppIcon icon(info, *folder);
  fs::path path;
  std::string error;
  if (command.uninstall) {
    std::error_code code;
    // The result is ignored: an icon that is already gone must not keep the entry from being
    // removed.
    fs::remove(icon.pathIn(iconsFolder(), id), code);
    if (!entry.uninstall(path, error)) {
      report("ERROR", error);
      return kExitNoInput;
    }
    report("INFO", "removed " + path.string());
    return 0;
  }
  // The icon goes first; when it cannot be written, the entry is not installed.
  if (!icon.writeInto(iconsFolder(), id, error) || !entry.install(path, error)) {
    report("ERROR", error);
    return kExitCannotCreate;
  }
  report("INFO", "installed " + path.string());
  return 0;
}

int package(const tvl::PackageCommand& command) {
  auto folder = appFolder(command.appFolder);
  if (!folder) return kExitNoInput;
  if (reportProblem(tvl::AppFolderCheck(*folder).packagingProblem())) return kExitDataError;
  std::string error;
  auto deb = tvl::AppPackage(*folder).build(command.outFolder, error);
  if (!deb) {
    report("ERROR", error);
    return kExitCannotCreate;
  }
  report("INFO", "wrote " + deb->string());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto command = tvl::parseLauncherArguments(arguments);
  if (auto* usage = std::get_if<tvl::UsageError>(&command)) {
    std::fprintf(stderr, "ERROR: tavolin: %s\n%s\n", usage->message.c_str(), tvl::kLauncherUsage);
    return kExitUsage;
  }
  if (std::holds_alternative<tvl::HelpCommand>(command)) {
    std::printf("%s\n", tvl::kLauncherUsage);
    return 0;
  }
  if (std::holds_alternative<tvl::VersionCommand>(command)) {
    std::printf("%s\n", tvl::kLauncherVersion);
    return 0;
  }
  if (auto* run = std::get_if<tvl::RunCommand>(&command)) return tvl::LinuxApplication(*run).run();
  if (auto* made = std::get_if<tvl::CreateCommand>(&command)) return create(*made);
  if (auto* packaged = std::get_if<tvl::PackageCommand>(&command)) return package(*packaged);
  // std::get throws on any other alternative, so a new kind of command needs its own branch above.
  return install(std::get<tvl::InstallCommand>(command));
}
