#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// Keeps the files a connection's ATTACH and VACUUM INTO reach inside the app's database folders:
// the page names the file, and SQLite would open, write or create any the user may. In-memory
// and temporary databases stay allowed. Any thread.
class SQLiteAttachGuard {
 public:
  explicit SQLiteAttachGuard(const std::vector<std::filesystem::path>& folders);

  // Guards `db`, which must not outlive the guard.
  void install(sqlite3* db) const;
  // Why the guard refused a file on this thread since the last call; nothing when it did not.
  static std::optional<std::string> takeRefusal();

  // Nothing when a connection may attach `name` (as SQLite reads it: a path resolved against
  // the working folder, or a file: URI); else why not.
  std::optional<std::string> refusalFor(const char* name) const;

 private:
  static int authorize(void* guard, int action, const char* first, const char*, const char*,
                       const char*);
  bool isInside(const std::filesystem::path& file) const;

  std::vector<std::filesystem::path> folders_;  // with their links resolved
};

}  // namespace tvl
