#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace tvl {

// A set of folders that paths must stay inside: the application's own folders for the files its
// pages name by path. Links are followed before the test, so that one inside a folder cannot
// lead out of it; nothing is opened on the way.
class ConfinedPaths {
 public:
  explicit ConfinedPaths(std::vector<std::filesystem::path> roots);

  // The file an absolute path names, when it lies inside one of the folders; nothing otherwise.
  std::optional<std::filesystem::path> resolve(const std::filesystem::path& path) const;

 private:
  std::vector<std::filesystem::path> roots_;  // resolved
};

}  // namespace tvl
