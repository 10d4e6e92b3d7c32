#include "plugins/database/SQLiteAttachGuard.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/URL.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

thread_local std::optional<std::string> lastRefusal;

// The path as the engine resolves it, links resolved; nothing when it cannot tell.
std::optional<fs::path> resolved(const std::string& path) {
  std::error_code error;
  fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error || file.empty()) return std::nullopt;
  return file;
}

// The file path of a file: URI as the engine reads it: an empty or "localhost" authority, the
// path up to the query, percent escapes decoded; nothing for any other form (an escaped NUL).
std::optional<std::string> uriPath(std::string_view uri) {
  uri.remove_prefix(5);
  if (uri.substr(0, 2) == "//") {
    std::size_t end = std::min(uri.find('/', 2), uri.size());
    std::string_view authority = uri.substr(2, end - 2);
    if (!authority.empty() && authority != "localhost") return std::nullopt;
    uri.remove_prefix(end);
  }
  auto path = percentDecode(std::string(uri.substr(0, uri.find_first_of("?#"))));
  if (!path || path->empty()) return std::nullopt;
  return path;
}

}  // namespace

SQLiteAttachGuard::SQLiteAttachGuard(const std::vector<fs::path>& folders) {
  for (const auto& folder : folders)
    if (auto real = resolved(folder.string())) folders_.push_back(*real);
}

void SQLiteAttachGuard::install(sqlite3* db) const {
  sqlite3_set_authorizer(db, &SQLiteAttachGuard::authorize, const_cast<SQLiteAttachGuard*>(this));
}

std::optional<std::string> SQLiteAttachGuard::takeRefusal() { return std::exchange(lastRefusal, {}); }

// VACUUM INTO names its target to the authorizer as an ATTACH, when it runs.
int SQLiteAttachGuard::authorize(void* guard, int action, const char* first, const char*,
                                 const char*, const char*) {
  if (action != SQLITE_ATTACH) return SQLITE_OK;
  auto refusal = static_cast<const SQLiteAttachGuard*>(guard)->refusalFor(first);
  if (!refusal) return SQLITE_OK;
  lastRefusal = std::move(refusal);
  return SQLITE_DENY;
}

std::optional<std::string> SQLiteAttachGuard::refusalFor(const char* name) const {
  if (!name)
    return "not authorized: ATTACH names its file as a text, not as an expression or a parameter";
  std::string_view text(name);
  if (text.empty() || text == ":memory:") return std::nullopt;
  std::optional<std::string> path(text);
  if (text.substr(0, 5) == "file:") path = uriPath(text);  // as the engine tells a URI, by case
  auto file = path ? resolved(*path) : std::nullopt;
  if (file && isInside(*file)) return std::nullopt;
  return fmt::format("not authorized: '{}' is outside the app's database folders, the only ones "
                     "ATTACH and VACUUM INTO may reach",
                     text);
}

bool SQLiteAttachGuard::isInside(const fs::path& file) const {
  return std::any_of(folders_.begin(), folders_.end(), [&](const fs::path& folder) {
    auto [inFolder, inFile] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return inFolder == folder.end() && inFile != file.end();
  });
}

}  // namespace tvl
