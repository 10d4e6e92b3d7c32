#pragma once

// Resident memory of a benchmark program and of its web content processes, for the host and the
// bare program alike. Peaks are reset by "mark", so that "peak" tells what one measured call
// added (Linux's clear_refs 5 resets VmHWM).
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bench {

inline long statusField(const std::string& pid, const std::string& field) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return 0;
}

// This process and the web processes below it.
inline std::vector<std::string> webProcesses() {
  std::map<std::string, std::string> parents;
  std::map<std::string, std::string> names;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) names[pid] = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("PPid:", 0) == 0) parents[pid] = line.substr(line.find_first_not_of(" \t", 5));
    }
  }
  if (proc) closedir(proc);
  std::string self = std::to_string(getpid());
  std::vector<std::string> found;
  for (const auto& [pid, name] : names) {
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    for (std::string up = parents[pid]; !up.empty() && up != "0" && up != "1"; up = parents[up])
      if (up == self) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

inline long sum(const std::vector<std::string>& pids, const std::string& field) {
  long total = 0;
  for (const auto& pid : pids) total += statusField(pid, field);
  return total;
}

inline nlohmann::json markMemory() {
  auto web = webProcesses();
  std::ofstream("/proc/self/clear_refs") << "5";
  for (const auto& pid : web) std::ofstream("/proc/" + pid + "/clear_refs") << "5";
  return {{"host", statusField("self", "VmRSS:")}, {"web", sum(web, "VmRSS:")}};
}

inline nlohmann::json peakMemory() {
  return {{"host", statusField("self", "VmHWM:")}, {"web", sum(webProcesses(), "VmHWM:")}};
}

}  // namespace bench
