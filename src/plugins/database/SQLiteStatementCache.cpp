#include "plugins/database/SQLiteStatementCache.h"

#include <algorithm>

namespace tvl {

SQLiteStatementCache::~SQLiteStatementCache() {
  for (auto& entry : entries_) sqlite3_finalize(entry.statement);
}

sqlite3_stmt* SQLiteStatementCache::prepare(const Connection& db, const std::string& sql) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->db != db || it->sql != sql) continue;
    sqlite3_stmt* statement = it->statement;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    std::rotate(it, it + 1, entries_.end());
    return statement;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                         nullptr) != SQLITE_OK ||
      !statement) {
    return nullptr;
  }
  if (entries_.size() == kCapacity) {
    sqlite3_finalize(entries_.front().statement);
    entries_.erase(entries_.begin());
  }
  entries_.push_back(Entry{db, sql, statement});
  return statement;
}

}  // namespace tvl
