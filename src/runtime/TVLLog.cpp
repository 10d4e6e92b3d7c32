#include "runtime/TVLLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace tvl {

namespace {

using Clock = std::chrono::steady_clock;

// A flood of one line (a page sending a million commands without a callback) would cost a write
// apiece and bury the log: identical lines in a row are counted instead, and the count is
// written once another line comes, every second while the flood lasts, or when the sink changes.
constexpr auto kFoldedFor = std::chrono::seconds(1);

struct Log {
  std::mutex mutex;
  TVLLogSink sink;
  std::string last;
  std::size_t repeats = 0;
  Clock::time_point foldingSince;
};

Log& theLog() {
  static Log instance;
  return instance;
}

std::atomic<bool> verboseLog{false};
std::atomic<bool> levelsShown{false};

bool ledByLevel(std::string_view line) {
  for (std::string_view level : {"ERROR", "WARNING", "WARN", "INFO", "LOG", "DEBUG"}) {
    if (line.size() > level.size() && line.starts_with(level) &&
        (line[level.size()] == ':' || line[level.size()] == ' '))
      return true;
  }
  return false;
}

// `level` leads a line that names none, when levels are shown.
std::string leveled(std::string line, std::string_view level) {
  if (!levelsShown || ledByLevel(line)) return line;
  return std::string(level) + ": " + line;
}

void write(Log& log, const std::string& entry) {
  if (log.sink) {
    log.sink(entry);
  } else {
    std::fprintf(stderr, "%s\n", entry.c_str());
  }
}

void writeRepeats(Log& log) {
  if (log.repeats == 0) return;
  write(log, leveled(fmt::format("... repeated {} times", log.repeats), "INFO"));
  log.repeats = 0;
}

void writeEntry(std::string entry) {
  auto& log = theLog();
  std::lock_guard lock(log.mutex);
  if (entry == log.last) {
    auto now = Clock::now();
    if (log.repeats++ == 0) log.foldingSince = now;
    if (now - log.foldingSince >= kFoldedFor) writeRepeats(log);
    return;
  }
  writeRepeats(log);
  write(log, entry);
  log.last = std::move(entry);
}

}  // namespace

void TVLSetLogVerbose(bool verbose) { verboseLog = verbose; }

bool TVLLogIsVerbose() { return verboseLog; }

void TVLSetLogLevelsShown(bool shown) { levelsShown = shown; }

void TVLSetLogSink(TVLLogSink newSink) {
  auto& log = theLog();
  std::lock_guard lock(log.mutex);
  writeRepeats(log);
  log.last.clear();
  log.sink = std::move(newSink);
}

void TVLFlushLog() {
  auto& log = theLog();
  std::lock_guard lock(log.mutex);
  writeRepeats(log);
}

// Lines quote the page's text (its console, service names, URLs): a line break would split an
// entry, and control sequences would act on the terminal.
void TVLLogLine(const std::string& line) { writeEntry(leveled(terminalSafe(line), "WARN")); }

void TVLLogVerboseLine(const std::string& line) { writeEntry(leveled(terminalSafe(line), "DEBUG")); }

}  // namespace tvl
