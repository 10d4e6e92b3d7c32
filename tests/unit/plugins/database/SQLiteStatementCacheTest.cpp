#include <gtest/gtest.h>

#include <string>

#include "plugins/database/SQLiteStatementCache.h"

namespace tvl {
namespace {

SQLiteStatementCache::Connection memoryDatabase() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
  return SQLiteStatementCache::Connection(db, &sqlite3_close);
}

TEST(SQLiteStatementCache, HandsARepeatedStatementOutAgainReset) {
  auto db = memoryDatabase();
  SQLiteStatementCache cache;
  sqlite3_stmt* insert = cache.prepare(db, "INSERT INTO t VALUES(?)");
  ASSERT_TRUE(insert);
  sqlite3_bind_int(insert, 1, 7);
  ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  EXPECT_EQ(cache.prepare(db, "INSERT INTO t VALUES(?)"), insert);
  ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);  // its user binds anew; the last binding stays

  sqlite3_stmt* select = cache.prepare(db, "SELECT count(x), sum(x) FROM t");
  ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(select, 0), 2);
  EXPECT_EQ(sqlite3_column_int(select, 1), 14);
  // The same text on another connection is another statement; text that holds none is nothing.
  auto other = memoryDatabase();
  EXPECT_NE(cache.prepare(other, "INSERT INTO t VALUES(?)"), insert);
  EXPECT_EQ(cache.prepare(db, "-- only a comment"), nullptr);
  EXPECT_EQ(cache.prepare(db, "SELEKT 1"), nullptr);
}

TEST(SQLiteStatementCache, KeepsTheMostRecentlyUsedAndItsConnectionsUntilItGoes) {
  std::weak_ptr<sqlite3> released;
  {
    SQLiteStatementCache cache;
    auto db = memoryDatabase();
    released = db;
    sqlite3_stmt* first = cache.prepare(db, "SELECT 0");
    for (std::size_t i = 1; i < SQLiteStatementCache::kCapacity; ++i)
      cache.prepare(db, "SELECT " + std::to_string(i));
    EXPECT_EQ(cache.prepare(db, "SELECT 0"), first);  // used again: the newest now
    cache.prepare(db, "SELECT 'one more'");            // evicts "SELECT 1", not the first
    EXPECT_EQ(cache.prepare(db, "SELECT 0"), first);
    db.reset();
    EXPECT_FALSE(released.expired());  // closing waits for the cached statements
  }
  EXPECT_TRUE(released.expired());
}

}  // namespace
}  // namespace tvl
