/*
 * Checks the SQL functions through statements run on an in-memory connection, and the cache of
 * compiled patterns by calling it directly. The function tests are tables of a statement and its
 * expected text, which works because `value` turns each kind of result, errors included, into a
 * string. The cache tests tell a hit from a recompile by `compileCount` and read the order of use
 * from `patterns`.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "plugins/database/SQLiteFunctions.h"
#include "plugins/database/SQLiteRegexpCache.h"

namespace tvl {
namespace {

// A connection in memory with the service's functions; `value` answers the first column of
// the first row as text (x'..' for blobs), or the error message.
class SQLiteFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    std::string error;
    ASSERT_EQ(SQLiteFunctions::registerRegexp(db_, error), SQLITE_OK) << error;
    ASSERT_EQ(SQLiteFunctions::registerBase64(db_), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }

  std::string value(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // The prefix tells the stages apart: "prepare: " means the statement did not compile, "error:
    // " that it failed while running, as a bad pattern does.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      return std::string("prepare: ") + sqlite3_errmsg(db_);
    std::string text;
    int stepped = sqlite3_step(statement);
    // A statement that yields no row ends here as well, so the tables need statements that return
    // one.
    if (stepped != SQLITE_ROW) {
      text = std::string("error: ") + sqlite3_errmsg(db_);
    } else if (sqlite3_column_type(statement, 0) == SQLITE_NULL) {
      text = "NULL";
    } else if (sqlite3_column_type(statement, 0) == SQLITE_BLOB) {
      auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 0));
      text = "x'";
      for (int i = 0; i < sqlite3_column_bytes(statement, 0); ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
      }
      text += "'";
    } else {
      // The text is copied into a string before the finalize below, which invalidates the column's
      // pointer.
      text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return text;
  }

  sqlite3* db_ = nullptr;
};

TEST_F(SQLiteFunctionsTest, Regexp) {
  // SQLite turns `X REGEXP Y` into `regexp(Y, X)`, so the function form takes the pattern first.
  // `||` binds tighter than REGEXP, so the newline case matches the whole joined string, and its
  // dot has to match char(10).
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT 'abc' REGEXP 'b'", "1"},
      {"SELECT 'abc' REGEXP '^b'", "0"},
      {"SELECT regexp('^a(b|x)c$', 'abc')", "1"},
      {"SELECT 'ABC' REGEXP 'b'", "0"},
      {"SELECT 'a' || char(10) || 'b' REGEXP 'a.b'", "1"},
      {"SELECT 12345 REGEXP '^[0-9]+$'", "1"},
      // The whole value is matched, also past a NUL byte inside it.
      {"SELECT CAST(x'610062' AS TEXT) REGEXP 'b'", "1"},
      {"SELECT CAST(x'610062' AS TEXT) REGEXP '^a$'", "0"},
      {"SELECT NULL REGEXP 'a'", "error: no string"},
      {"SELECT 'a' REGEXP NULL", "error: no regexp"},
      {"SELECT 'a' REGEXP 'a(b'", "error: a(b: invalid"},
  };
  for (const auto& [sql, expected] : cases) EXPECT_EQ(value(sql), expected) << sql;
}

TEST_F(SQLiteFunctionsTest, Base64) {
  // Output is padded to groups of four and has no line breaks: 300 bytes are 100 groups of three,
  // hence 400 characters. Empty input gives NULL, not an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT base64('abc')", "YWJj"},
      {"SELECT base64('ab')", "YWI="},
      {"SELECT base64('a')", "YQ=="},
      {"SELECT base64(x'00ff10')", "AP8Q"},
      {"SELECT base64(123)", "MTIz"},
      {"SELECT base64(randomblob(300)) NOT LIKE '%' || char(10) || '%'", "1"},
      {"SELECT length(base64(randomblob(300)))", "400"},
      {"SELECT base64(NULL)", "NULL"},
      {"SELECT base64(x'')", "NULL"},
      {"SELECT base64('')", "NULL"},
  };
  for (const auto& [sql, expected] : cases) EXPECT_EQ(value(sql), expected) << sql;
}

TEST_F(SQLiteFunctionsTest, BlobFromBase64) {
  // Characters outside the alphabet are skipped, and leftover bits that fill no byte are dropped:
  // "YQ" holds 12 bits and gives 61, while the final Z of "YWJjZ" adds only six and gives nothing.
  // Text without a usable character gives an empty blob, but empty text and values that are not
  // text give NULL, even a blob whose bytes spell YWJj. YQYQ is 24 bits, hence 61 06 10.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT blobfrombase64('YWJj')", "x'616263'"},
      {"SELECT blobfrombase64('YW' || char(10) || 'J j')", "x'616263'"},
      {"SELECT blobfrombase64('YWI=')", "x'6162'"},
      {"SELECT blobfrombase64('YQ')", "x'61'"},
      {"SELECT blobfrombase64('YWJjZ')", "x'616263'"},
      {"SELECT blobfrombase64('-_=!')", "x''"},
      {"SELECT blobfrombase64('')", "NULL"},
      {"SELECT blobfrombase64(NULL)", "NULL"},
      {"SELECT blobfrombase64(x'59574a6a')", "NULL"},
      {"SELECT blobfrombase64(1234)", "NULL"},
      // Padding does not end the input: "YQ==YQ==" is read as the characters YQYQ.
      {"SELECT blobfrombase64('YQ==YQ==') = blobfrombase64('YQYQ')", "1"},
      {"SELECT hex(blobfrombase64('YQ==YQ=='))", "610610"},
      {"SELECT blobfrombase64(base64(x'00010203fe'))", "x'00010203fe'"},
  };
  for (const auto& [sql, expected] : cases) EXPECT_EQ(value(sql), expected) << sql;
}

TEST_F(SQLiteFunctionsTest, EachConnectionHasItsOwnCache) {
  EXPECT_EQ(value("SELECT 'a' REGEXP 'a'"), "1");
  sqlite3* bare = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &bare), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // REGEXP has no built-in implementation, so on a connection without the registration the
  // statement already fails to compile.
  EXPECT_NE(sqlite3_prepare_v2(bare, "SELECT 'a' REGEXP 'a'", -1, &statement, nullptr), SQLITE_OK);
  sqlite3_finalize(statement);
  sqlite3_close(bare);
}

TEST(SQLiteRegexpCacheTest, KeepsSixteenPatternsMostRecentlyUsedFirst) {
  SQLiteRegexpCache cache;
  std::string error;
  auto use = [&](const std::string& pattern) {
    ASSERT_NE(cache.compiledPattern(pattern.c_str(), error), nullptr) << error;
  };
  // After this loop p15 is first and p0 last, so p0 would be the next to go.
  for (int i = 0; i < 16; ++i) use("p" + std::to_string(i));
  EXPECT_EQ(cache.compileCount(), 16u);
  use("p0");  // used again before 16 others: still compiled, now first
  EXPECT_EQ(cache.compileCount(), 16u);
  EXPECT_EQ(cache.patterns().front(), "p0");
  EXPECT_EQ(cache.patterns().back(), "p1");
  use("p16");  // evicts the least recently used, p1
  EXPECT_EQ(cache.patterns().size(), 16u);
  EXPECT_EQ(cache.patterns()[1], "p0");
  // p1 was evicted, so it is compiled again: 16 first compiles, p16 and p1 make 18. Its return
  // pushes out p2, which leaves p3 last.
  use("p1");
  EXPECT_EQ(cache.compileCount(), 18u);
  EXPECT_EQ(cache.patterns().back(), "p3");
}

TEST(SQLiteRegexpCacheTest, SeventeenPatternsInTurnRecompileTheFirst) {
  SQLiteRegexpCache cache;
  std::string error;
  // Cycling through one pattern more than fits always misses: q16 evicts q0, q0's return evicts
  // q1, and so on, so both rounds compile all 17.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 17; ++i) cache.compiledPattern(("q" + std::to_string(i)).c_str(), error);
  EXPECT_EQ(cache.compileCount(), 34u);
}

TEST(SQLiteRegexpCacheTest, FailedPatternLeavesTheCacheAlone) {
  SQLiteRegexpCache cache;
  std::string error;
  ASSERT_NE(cache.compiledPattern("a", error), nullptr);
  EXPECT_EQ(cache.compiledPattern("[z", error), nullptr);
  EXPECT_EQ(error, "[z: invalid");
  EXPECT_EQ(cache.patterns(), std::vector<std::string>{"a"});
  // The plus sign has to work as a repeat: x+y finds "xxy" inside "zxxy", which holds no literal
  // "x+y".
  const regex_t* compiled = cache.compiledPattern("x+y", error);
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(regexec(compiled, "zxxy", 0, nullptr, 0), 0);
}

}  // namespace
}  // namespace tvl
