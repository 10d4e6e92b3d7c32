/*
 * Opens the file first and then compares its real path with the roots, which were resolved once at
 * construction, so the verdict concerns the very file handed back.
 */
#include "platform/ConfinedPaths.h"

#include <algorithm>

namespace tvl {

namespace fs = std::filesystem;

namespace {

// By whole components: "Documents-old" is not inside "Documents".
bool isInside(const fs::path& path, const fs::path& root) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

}  // namespace

ConfinedPaths::ConfinedPaths(std::vector<fs::path> roots) {
  for (const auto& root : roots) {
    std::error_code error;
    auto resolved = fs::weakly_canonical(root, error);
    // A root that cannot be resolved is dropped; with none left, open refuses every path.
    if (!error && resolved.is_absolute()) roots_.push_back(resolved);
  }
}

std::optional<OpenedFile> ConfinedPaths::open(const fs::path& path) const {
  if (!path.is_absolute()) return std::nullopt;
  auto file = OpenedFile::open(path.lexically_normal());
  if (!file) return std::nullopt;
  auto real = file->realPath();
  // A file whose real path is unknown counts as outside.
  bool inside = !real.empty() && std::any_of(roots_.begin(), roots_.end(), [&](const fs::path& root) {
    return isInside(real, root);
  });
  if (!inside) return std::nullopt;
  return file;
}

}  // namespace tvl
