#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>

namespace tvl {

// Where log lines go: stderr unless a test or the launcher installs another sink.
using TVLLogSink = std::function<void(const std::string& line)>;

void TVLSetLogSink(TVLLogSink sink);
void TVLLogLine(const std::string& line);

// One entry of the system log; the entry is always written as one line.
template <typename... Args>
void TVLLog(fmt::format_string<Args...> format, Args&&... args) {
  TVLLogLine(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace tvl
