#include "support/LogCapture.h"

#include <algorithm>

#include "runtime/TVLLog.h"

namespace tvl::test {

// Tests see every line, the verbose ones too.
LogCapture::LogCapture() {
  TVLSetLogVerbose(true);
  capture();
}

void LogCapture::capture() {
  TVLSetLogSink([this](const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() {
  TVLSetLogSink(nullptr);
  TVLSetLogVerbose(false);
}

std::vector<std::string> LogCapture::lines() const {
  TVLFlushLog();
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::contains(const std::string& line) const {
  TVLFlushLog();
  std::lock_guard lock(mutex_);
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

int LogCapture::count(const std::string& part) const {
  TVLFlushLog();
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
    return line.find(part) != std::string::npos;
  }));
}

void LogCapture::clear() {
  capture();  // a new sink starts a new log: the next line is written even if it repeats one
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace tvl::test
