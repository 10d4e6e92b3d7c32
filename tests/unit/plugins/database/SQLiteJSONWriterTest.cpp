#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "plugins/database/SQLiteJSONWriter.h"
#include "support/PageJS.h"

namespace tvl::test {
namespace {

// The row text the writer makes of one row of `sql`, with `real` bound to its parameter.
std::string rowText(const std::string& sql, double real) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  sqlite3_bind_double(statement, 1, real);
  std::string out;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    SQLiteJSONWriter writer(out);
    writer.beginRows(statement);
    writer.row(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return out;
}

// The text itself, and what the page's JSON.parse reads from it, which a decoder that already
// turned -0 into 0 or took a raw control character could not show.
TEST(SQLiteJSONWriter, EscapesEveryControlCharacterAndWritesRealsExactly) {
  std::string controls = "char(0";
  for (int c = 1; c < 0x20; ++c) controls += "," + std::to_string(c);
  controls += ")";
  const std::string escaped =
      R"("\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
      R"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d\u001e\u001f")";
  const std::string text = rowText(
      "SELECT " + controls + " AS t, -0.0 AS z, ? AS bound, 1.0 / 3 AS third, 0.1 AS tenth, "
      "1e300 AS big, 5e-324 AS tiny, -2.5 AS negative", -0.0);
  const std::string expected = "{\"t\":" + escaped +
                               ",\"z\":-0,\"bound\":-0,\"third\":0.3333333333333333,\"tenth\":0.1,"
                               "\"big\":1e+300,\"tiny\":5e-324,\"negative\":-2.5}";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(std::stod("0.3333333333333333"), 1.0 / 3);  // the text reads back as the value
  auto parsed = parsedByPage({text});
  if (!parsed) GTEST_SKIP() << "node is not installed";
  EXPECT_EQ(*parsed, std::vector<std::string>{expected});
}

// The page reads an ASCII text without a wide copy first: every character beyond ASCII is an
// escape, one beyond the first plane a surrogate pair, and the page reads the characters back.
TEST(SQLiteJSONWriter, WritesCharactersBeyondASCIIAsEscapes) {
  const std::string text = rowText("SELECT 'é€😀' AS \"ké\", ? AS r", 1);
  EXPECT_EQ(text, R"({"k\u00e9":"\u00e9\u20ac\ud83d\ude00","r":1})");
  auto parsed = parsedByPage({text});
  if (!parsed) GTEST_SKIP() << "node is not installed";
  EXPECT_EQ(*parsed, std::vector<std::string>{"{\"ké\":\"é€😀\",\"r\":1}"});
}

}  // namespace
}  // namespace tvl::test
