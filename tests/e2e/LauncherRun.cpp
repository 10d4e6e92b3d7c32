/*
 * Starts the launcher as a separate process whose settings, data and browser are confined to a
 * temporary folder, and watches it from outside. PrivateHome writes the folder's files and
 * supplies the variables that lead there; LauncherRun passes them on and sends what the process
 * prints to output.txt in that folder. The waiting and counting methods read that file afresh on
 * each call, so no reader thread is needed. The home has to outlive the run.
 */
#include "LauncherRun.h"

#include <cstdlib>
#include <fstream>

namespace tvl::test {

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the content is on file before a
  // process is started that reads it.
  std::ofstream(path) << content;
}

std::vector<std::string> linesOf(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

PrivateHome::PrivateHome() {
  // mkdtemp() replaces the six X characters in place, hence a string that can be written to.
  std::string pattern = (fs::temp_directory_path() / "tavolin-home-XXXXXX").string();
  root_ = mkdtemp(pattern.data());
  writeFile(root_ / "config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
  writeFile(root_ / "config/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/https=recorder.desktop\n"
            "x-scheme-handler/http=recorder.desktop\n");
  // Appends its first argument as one line to the file that browsed() reads; it finds that file
  // through the HOME set by environment().
  writeFile(root_ / "bin/record", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$HOME/browsed\"\n");
  // A newly written file is not executable, and the desktop entry below has to run this one.
  fs::permissions(root_ / "bin/record", fs::perms::owner_all);
  writeFile(
      root_ / "data/applications/recorder.desktop",
      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (root_ / "bin/record").string() +
          " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
}

PrivateHome::~PrivateHome() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  fs::remove_all(root_, error);
}

std::vector<std::string> PrivateHome::browsed() const {
  return linesOf(root_ / "browsed");
}

std::map<std::string, std::string> PrivateHome::environment() const {
  return {{"HOME", root_.string()},
          {"XDG_CONFIG_HOME", (root_ / "config").string()},
          {"XDG_DATA_HOME", (root_ / "data").string()},
          {"XDG_CACHE_HOME", (root_ / "cache").string()}};
}

LauncherRun::LauncherRun(const TestApp& app, const PrivateHome& home,
                         std::vector<std::string> arguments)
    : output_(home.root() / "output.txt") {
  // Errors are merged into the standard output, so output.txt holds both and waitForLine() finds
  // either.
  auto launcher = GRef<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDERR_MERGE | G_SUBPROCESS_FLAGS_STDIN_INHERIT)));
  for (const auto& [name, value] : home.environment())
    g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
  g_subprocess_launcher_set_stdout_file_path(launcher.get(), output_.c_str());
  std::vector<std::string> command = {TAVOLIN_LAUNCHER, "run",       app.root().string(),
                                      "--headless",     "--timeout", "60"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<const char*> argv;
  // The pointers lead into command, which must not change between here and the spawn.
  for (const auto& argument : command) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  process_ =
      GRef<GSubprocess>::adopt(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), nullptr));
}

LauncherRun::~LauncherRun() {
  // A failed spawn leaves process_ null; running() and click() then answer false.
  if (!process_) return;
  g_subprocess_send_signal(process_.get(), SIGTERM);
  // Waiting makes sure that the process no longer writes into the home when the home is removed.
  g_subprocess_wait(process_.get(), nullptr, nullptr);
}

bool LauncherRun::waitForLine(const std::string& part, double seconds) {
  gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
  // The output is looked at before the clock, so a line already printed is found even with a limit
  // of 0 seconds. Between looks it sleeps 20 ms.
  while (count(part) == 0) {
    if (g_get_monotonic_time() >= end) {
      for (const auto& line : lines()) std::fprintf(stderr, "launcher: %s\n", line.c_str());
      return false;
    }
    g_usleep(20000);
  }
  return true;
}

void LauncherRun::spend(double seconds) {
  g_usleep(gulong(seconds * 1e6));
}

std::vector<std::string> LauncherRun::lines() const {
  return linesOf(output_);
}

std::size_t LauncherRun::count(const std::string& part) const {
  std::size_t found = 0;
  // Adds 1 for a line that contains the part, however often it occurs there.
  for (const auto& line : lines()) found += line.find(part) != std::string::npos;
  return found;
}

bool LauncherRun::running() const {
  // GLib gives no identifier once the process has ended.
  return process_ && g_subprocess_get_identifier(process_.get()) != nullptr;
}

bool LauncherRun::click(int x, int y) {
  const char* pid = process_ ? g_subprocess_get_identifier(process_.get()) : nullptr;
  if (!pid) return false;
  // The search is narrowed to the launcher's process id and waits for a visible window; %1 is the
  // first one found, and x and y count from its corner.
  std::string command = std::string("xdotool search --sync --onlyvisible --pid ") + pid +
                        " . windowraise %1 mousemove --window %1 " + std::to_string(x) + " " +
                        std::to_string(y) + " click 1";
  return std::system(command.c_str()) == 0;
}

}  // namespace tvl::test
