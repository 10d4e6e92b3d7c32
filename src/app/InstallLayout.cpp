/*
 * Finds the web-process module by resolving the running executable's path and trying folders
 * relative to it; a folder set in the environment wins and is returned without looking for the
 * module there.
 */
#include "app/InstallLayout.h"

#include <cstdlib>

namespace tvl {

namespace fs = std::filesystem;

fs::path InstallLayout::launcher() {
  std::error_code error;
  return fs::canonical("/proc/self/exe", error);
}

fs::path InstallLayout::webProcessDirectory() {
  if (const char* set = std::getenv("TAVOLIN_WEB_PROCESS_DIR"); set && *set) return set;
  fs::path bin = launcher().parent_path();
  // Installed; the build tree's launcher; the build tree's test programs, one folder down.
  for (const fs::path& candidate : {bin / TAVOLIN_WEB_PROCESS_FROM_BIN, bin / TAVOLIN_WEB_PROCESS_FROM_BUILD,
                                    bin.parent_path() / TAVOLIN_WEB_PROCESS_FROM_BUILD}) {
    // With an error code, a candidate that cannot be examined counts as absent instead of
    // throwing.
    std::error_code error;
    if (fs::is_regular_file(candidate / "tavolin-web-process.so", error))
      return candidate.lexically_normal();
  }
  return {};
}

}  // namespace tvl
