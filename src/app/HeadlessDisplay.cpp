/*
 * Starts Xvfb, and a D-Bus session bus if none is set, as child processes and points this
 * process's environment at them. Each child gets the write end of a pipe and reports its display
 * number or address there, so start sets a variable only once its server has answered. The
 * environment must be in place before the toolkit opens its display.
 */
#include "app/HeadlessDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tvl {

namespace {
constexpr int kStartTimeoutMs = 15000;

// A variable that is set but empty counts as unset.
bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}
}  // namespace

bool HeadlessDisplay::needed() { return !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"); }

std::unique_ptr<HeadlessDisplay> HeadlessDisplay::start(bool verbose, std::string& error) {
  std::unique_ptr<HeadlessDisplay> display(new HeadlessDisplay());
  display->verbose_ = verbose;
  std::string number;
  if (!display->spawnReporting({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x900x24",
                                "-nolisten", "tcp", "-noreset"},
                               display->server_, number, error))
    return nullptr;
  // Xvfb picks a free display and reports its bare number, so "5" becomes ":5".
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);
  if (!isSet("DBUS_SESSION_BUS_ADDRESS")) {
    std::string address;
    if (!display->spawnReporting({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"},
                                 display->bus_, address, error))
      return nullptr;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  return display;
}

// The bus's services (the accessibility bus and its registry) inherit this too.
void HeadlessDisplay::silence() {
  int nowhere = open("/dev/null", O_WRONLY);
  if (nowhere < 0) return;
  dup2(nowhere, STDOUT_FILENO);
  dup2(nowhere, STDERR_FILENO);
  close(nowhere);
}

HeadlessDisplay::~HeadlessDisplay() {
  stop(bus_);
  stop(server_);
}

// The guard matters: kill with -1 or 0 would signal many processes instead of one child. The wait
// reaps the child, and blocks until it has ended.
void HeadlessDisplay::stop(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}

bool HeadlessDisplay::spawnReporting(std::vector<std::string> arguments, pid_t& child,
                                     std::string& line, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  for (auto& argument : arguments) {
    // Done before the fork, as the child inherits the descriptor under the same number and keeps
    // it open across execvp.
    if (auto at = argument.find("{fd}"); at != std::string::npos)
      argument.replace(at, 4, std::to_string(fds[1]));
  }
  pid_t parent = getpid();
  child = fork();
  if (child == 0) {
    // The server goes with the launcher, however the launcher ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the launcher ended before prctl took effect no signal will come, so a changed parent
    // means the child must leave by itself.
    if (getppid() != parent) _exit(127);
    close(fds[0]);
    if (!verbose_) silence();
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's copy closed, a child that exits early ends the read at once instead of after
  // the timeout.
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    error = "cannot start " + arguments[0];
    return false;
  }
  line.clear();
  pollfd ready{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, kStartTimeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  if (line.empty()) {
    error = "cannot start " + arguments[0] + " (is it installed?)";
    stop(child);
    child = -1;
    return false;
  }
  return true;
}

}  // namespace tvl
