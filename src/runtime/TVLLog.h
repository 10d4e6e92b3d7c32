#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>

namespace tvl {

// Where log lines go: stderr unless a test or the launcher installs another sink.
using TVLLogSink = std::function<void(const std::string& line)>;

void TVLSetLogSink(TVLLogSink sink);
// Any thread. The line is written as one line, safe for a terminal and cut to a bounded length
// (terminalSafe). A line identical to the one before it is not written again: the count of such
// lines follows as "... repeated N times".
void TVLLogLine(const std::string& line);
// Writes the count of the lines folded so far, for a reader who looks now.
void TVLFlushLog();
// Whether the lines that only report a default, a timing or the host's inner workings are
// written too; off unless asked for (the launcher's --verbose, the tests' log capture).
void TVLSetLogVerbose(bool verbose);
bool TVLLogIsVerbose();
// Whether every line is led by its level ("ERROR: ", "WARN: ", "INFO: ", "DEBUG: "), as a
// terminal shows them. A line whose text names none is a warning, since the log reports what
// went wrong, and a verbose line is for debugging. Off unless asked for (the launcher).
void TVLSetLogLevelsShown(bool shown);
// Writes a line of the verbose log, which the caller has checked is on.
void TVLLogVerboseLine(const std::string& line);

// One entry of the system log, written as TVLLogLine writes it.
template <typename... Args>
void TVLLog(fmt::format_string<Args...> format, Args&&... args) {
  TVLLogLine(fmt::format(format, std::forward<Args>(args)...));
}

// An entry that only matters when looking into the host: written when the log is verbose.
template <typename... Args>
void TVLLogVerbose(fmt::format_string<Args...> format, Args&&... args) {
  if (TVLLogIsVerbose()) TVLLogVerboseLine(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace tvl
