#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace tvl {

// A private X server (and a session bus when there is none) for a run on a machine without a
// display. Both end with this object, and with the launcher if it dies first.
class HeadlessDisplay {
 public:
  // True when neither an X nor a Wayland display is set.
  static bool needed();
  // Nothing, with `error` set, when the server cannot be started. What the server and the bus
  // write themselves reaches the terminal only when `verbose`.
  static std::unique_ptr<HeadlessDisplay> start(bool verbose, std::string& error);
  ~HeadlessDisplay();
  HeadlessDisplay(const HeadlessDisplay&) = delete;
  HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

 private:
  HeadlessDisplay() = default;
  // Runs `program` with the write end of a pipe as `{fd}` in its arguments and answers the
  // first line it writes there.
  bool spawnReporting(std::vector<std::string> arguments, pid_t& child, std::string& line,
                      std::string& error);
  // In the child: its output goes nowhere.
  static void silence();
  static void stop(pid_t child);

  bool verbose_ = false;
  pid_t server_ = -1;
  pid_t bus_ = -1;
};

}  // namespace tvl
