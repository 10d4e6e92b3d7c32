#include "runtime/TVLLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tvl {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

TVLLogSink& sink() {
  static TVLLogSink current;
  return current;
}

std::atomic<bool> verboseLog{false};

// Line breaks inside an entry would split it in the log; they become blanks.
std::string oneLine(std::string line) {
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

}  // namespace

void TVLSetLogVerbose(bool verbose) { verboseLog = verbose; }

bool TVLLogIsVerbose() { return verboseLog; }

void TVLSetLogSink(TVLLogSink newSink) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(newSink);
}

void TVLLogLine(const std::string& line) {
  auto entry = oneLine(line);
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(entry);
  } else {
    std::fprintf(stderr, "%s\n", entry.c_str());
  }
}

}  // namespace tvl
