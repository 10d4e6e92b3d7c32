#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tvl::test {

// Collects the log lines written while it lives, with the counts of folded lines up to now.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  std::vector<std::string> lines() const;
  bool contains(const std::string& line) const;
  // Lines that contain `part`.
  int count(const std::string& part) const;
  void clear();

 private:
  void capture();

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tvl::test
