/*
 * Resolves roots once and each path on request, links included, then compares them.
 */
#include "platform/ConfinedPaths.h"

#include <algorithm>

namespace tvl {

namespace fs = std::filesystem;

namespace {

// Compares whole components, not characters: "/data/app2" is not inside "/data/app", while the
// root itself is.
bool isInside(const fs::path& path, const fs::path& root) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

}  // namespace

ConfinedPaths::ConfinedPaths(std::vector<fs::path> roots) {
  for (const auto& root : roots) {
    std::error_code error;
    auto resolved = fs::weakly_canonical(root, error);
    // A root that cannot be resolved is dropped, so it admits nothing.
    if (!error && resolved.is_absolute()) roots_.push_back(resolved);
  }
}

std::optional<fs::path> ConfinedPaths::resolve(const fs::path& path) const {
  if (!path.is_absolute()) return std::nullopt;
  std::error_code error;
  // The weak form also accepts a file that does not exist yet.
  auto resolved = fs::weakly_canonical(path.lexically_normal(), error);
  if (error) return std::nullopt;
  bool inside = std::any_of(roots_.begin(), roots_.end(),
                            [&](const fs::path& root) { return isInside(resolved, root); });
  if (!inside) return std::nullopt;
  return resolved;
}

}  // namespace tvl
