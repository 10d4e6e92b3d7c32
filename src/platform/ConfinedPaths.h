#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/OpenedFile.h"

namespace tvl {

// A set of folders that files must lie inside: the application's own folders for the files its
// pages name by path. The test is made on the file actually opened, links resolved, so that
// neither a link inside a folder nor one swapped in while the file is opened leads out of it.
class ConfinedPaths {
 public:
  explicit ConfinedPaths(std::vector<std::filesystem::path> roots);

  // The regular file an absolute path names, open, when it lies inside one of the folders;
  // nothing otherwise.
  std::optional<OpenedFile> open(const std::filesystem::path& path) const;

 private:
  std::vector<std::filesystem::path> roots_;  // resolved
};

}  // namespace tvl
