/*
 * Finds a statement by connection and exact text in a short vector ordered by use, preparing it on
 * a miss.
 */
#include "plugins/database/SQLiteStatementCache.h"

#include <algorithm>

namespace tvl {

SQLiteStatementCache::~SQLiteStatementCache() {
  for (auto& entry : entries_) sqlite3_finalize(entry.statement);
}

sqlite3_stmt* SQLiteStatementCache::prepare(const Connection& db, std::string_view sql) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->db != db || it->sql != sql) continue;
    sqlite3_stmt* statement = it->statement;
    sqlite3_reset(statement);
    // With A, B, C cached, a hit on A leaves B, C, A.
    std::rotate(it, it + 1, entries_.end());
    return statement;
  }
  sqlite3_stmt* statement = nullptr;
  // The engine reads a text up to its first NUL.
  std::string_view text = sql.substr(0, sql.find('\0'));
  if (sqlite3_prepare_v3(db.get(), text.data(), static_cast<int>(text.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK ||
      !statement) {
    // Empty or comment-only text gives SQLITE_OK with a null statement.
    return nullptr;
  }
  if (entries_.size() == kCapacity) {
    // Finalized first, since the erase may release the last reference to its connection.
    sqlite3_finalize(entries_.front().statement);
    entries_.erase(entries_.begin());
  }
  entries_.push_back(Entry{db, std::string(sql), statement});
  return statement;
}

}  // namespace tvl
