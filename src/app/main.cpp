#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppFolderTemplate.h"
#include "app/DesktopEntry.h"
#include "app/LaunchOptions.h"
#include "app/LinuxApplication.h"
#include "platform/common/FolderBundle.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;
constexpr int kExitCannotCreate = 73;

namespace fs = std::filesystem;

int create(const tvl::CreateCommand& command) {
  std::string error;
  if (!tvl::AppFolderTemplate(command.identifier, command.name).write(command.folder, error)) {
    std::fprintf(stderr, "tavolin: %s\n", error.c_str());
    return kExitCannotCreate;
  }
  std::fprintf(stderr, "tavolin: wrote %s\n", command.folder.c_str());
  return 0;
}

int install(const tvl::InstallCommand& command, const char* program) {
  std::error_code code;
  fs::path folder = fs::absolute(command.appFolder).lexically_normal();
  if (!fs::is_regular_file(folder / "config.xml", code)) {
    std::fprintf(stderr, "tavolin: %s has no config.xml\n", folder.c_str());
    return kExitNoInput;
  }
  fs::path launcher = fs::canonical("/proc/self/exe", code);
  if (code) launcher = fs::absolute(program);
  tvl::FolderBundle bundle(folder);
  tvl::DesktopEntry entry(launcher, folder, bundle.infoDictionary());
  fs::path written;
  std::string error;
  if (!entry.install(written, error)) {
    std::fprintf(stderr, "tavolin: %s\n", error.c_str());
    return kExitCannotCreate;
  }
  std::fprintf(stderr, "tavolin: installed %s\n", written.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto command = tvl::parseLauncherArguments(arguments);
  if (auto* usage = std::get_if<tvl::UsageError>(&command)) {
    std::fprintf(stderr, "tavolin: %s\n%s\n", usage->message.c_str(), tvl::kLauncherUsage);
    return kExitUsage;
  }
  if (auto* run = std::get_if<tvl::RunCommand>(&command)) return tvl::LinuxApplication(*run).run();
  if (auto* made = std::get_if<tvl::CreateCommand>(&command)) return create(*made);
  return install(std::get<tvl::InstallCommand>(command), argv[0]);
}
