#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// The prepared statements of one batch, so that a statement the batch repeats (10,000 INSERTs
// with their own parameters) is prepared once. Statements are handed out reset, with the
// bindings of their last use, which the user binds anew; they are finalized, and the
// connections they belong to released, when the cache goes. One thread.
class SQLiteStatementCache {
 public:
  using Connection = std::shared_ptr<sqlite3>;
  static constexpr std::size_t kCapacity = 16;

  SQLiteStatementCache() = default;
  ~SQLiteStatementCache();
  SQLiteStatementCache(const SQLiteStatementCache&) = delete;
  SQLiteStatementCache& operator=(const SQLiteStatementCache&) = delete;

  // The statement for the first SQL statement of `sql`, or nothing (and the connection's error)
  // when it does not prepare or holds no statement.
  sqlite3_stmt* prepare(const Connection& db, std::string_view sql);

 private:
  struct Entry {
    Connection db;
    std::string sql;
    sqlite3_stmt* statement;
  };

  std::vector<Entry> entries_;  // most recently used last
};

}  // namespace tvl
