/*
 * Runs SQL through the service's batch and single-statement commands and compares the answers with
 * the exact JSON a page receives. The fixture opens one database per test, and statements go to it
 * through the host, either as JSON values or as raw text. The earlier tests cover errors,
 * parameter binding, column values and counters. The later ones check that optional forms of a
 * request or an answer, such as rows in parts, entries as numbers, repeated SQL and split batches,
 * mean the same as the plain form. Two helpers rebuild the plain answer from those compact forms
 * so that both can be compared.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>

#include "DatabaseHost.h"

namespace tvl::test {
namespace {

constexpr int OK = TVLResultStatus_OK;
constexpr int Error = TVLResultStatus_Error;

class SQLiteBatch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host.open("b.db").status, OK); }

  // Runs one statement that must fail and returns its error for closer checks. A failed entry
  // carries the same value under "error" and "result", which is verified here for each caller.
  json error(const std::string& sql, json params = json::array()) {
    json entry = host.run("b.db", sql, std::move(params));
    EXPECT_EQ(entry.value("type", ""), "error") << sql << ": " << entry.dump();
    EXPECT_EQ(entry["error"], entry["result"]);
    return entry["error"];
  }

  DatabaseHost host;
};

TEST_F(SQLiteBatch, EmptyOrMissingExecutesAnswerAnEmptyList) {
  EXPECT_EQ(host.batch("b.db", json::array()), json::array());
  Answer missing = host.call("backgroundExecuteSqlBatch", {{"dbargs", {{"dbname", "b.db"}}}});
  EXPECT_EQ(missing.status, OK);
  EXPECT_EQ(missing.message, json::array());
}

TEST_F(SQLiteBatch, ServiceFailuresAreStringsCheckedInOrder) {
  const std::string noPath = "INTERNAL PLUGIN ERROR: You must specify database path";
  const std::string notOpen = "INTERNAL PLUGIN ERROR: No such database, you must open it first";
  const std::string noSql = "INTERNAL PLUGIN ERROR: You must specify a sql query to execute";
  // The second request has no SQL either, yet both report the missing path, so the database is
  // checked before the statement. The next batch shows the same for a database that isn't open:
  // its empty request gets the "not open" text, not the one about SQL.
  Answer answer = host.call("backgroundExecuteSqlBatch",
                            {{"executes", json::array({{{"sql", "SELECT 1"}}, json::object()})}});
  EXPECT_EQ(answer.status, OK);
  EXPECT_EQ(answer.message, json::parse(R"([{"result":")" + noPath + R"(","error":")" + noPath +
                                        R"(","type":"error"},{"result":")" + noPath +
                                        R"(","error":")" + noPath + R"(","type":"error"}])"));
  json notOpenEntries = host.batch("other.db", json::array({{{"sql", "SELECT 1"}}, json::object()}));
  ASSERT_EQ(notOpenEntries.size(), 2u);
  for (const auto& entry : notOpenEntries) EXPECT_EQ(entry["error"], notOpen);
  EXPECT_EQ(error("")["code"], 0);  // an empty text is still a text
  json missingSql = host.batch("b.db", json::array({{{"params", json::array({1})}}}));
  EXPECT_EQ(missingSql[0]["result"], noSql);
}

TEST_F(SQLiteBatch, EngineFailuresCarryTheMappedCodeAndTheEngineMessage) {
  host.rows("b.db", "CREATE TABLE u(k UNIQUE)");
  host.rows("b.db", "INSERT INTO u VALUES(1)");
  struct Case {
    std::string sql;
    json params;
    int code;
    std::string message;
  };
  // Code 5 covers what SQLite reports as a general SQL error and 6 a broken constraint; the other
  // failures here give 0. Empty text and a lone comment compile to no statement at all, so SQLite
  // has no error to describe and its message reads "not an error". SQLite has no REGEXP function
  // of its own, so the last message comes from the one registered on the connection.
  const Case cases[] = {
      {"", json::array(), 0, "not an error"},
      {"-- only a comment", json::array(), 0, "not an error"},
      {"SELEC 1", json::array(), 5, "near \"SELEC\": syntax error"},
      {"SELECT * FROM missing", json::array(), 5, "no such table: missing"},
      {"INSERT INTO u VALUES(1)", json::array(), 6, "UNIQUE constraint failed: u.k"},
      {"SELECT ?", json::array({1, 2}), 0, "column index out of range"},
      {"SELECT 'x' REGEXP '('", json::array(), 5, "(: invalid"},
  };
  for (const auto& c : cases) {
    json e = error(c.sql, c.params);
    EXPECT_EQ(e, json({{"code", c.code}, {"message", c.message}})) << c.sql;
  }
}

TEST_F(SQLiteBatch, FullAndBusyDatabases) {
  host.rows("b.db", "CREATE TABLE big(v)");
  // The limit holds for this connection. The schema and the empty table already take two pages,
  // and a blob of 100000 bytes needs about 25 more at 4096 bytes each, so the insert runs into the
  // limit and gives code 4.
  host.rows("b.db", "PRAGMA max_page_count = 3");
  EXPECT_EQ(error("INSERT INTO big VALUES(zeroblob(100000))")["code"], 4);

  // Another connection holding the write lock makes the service's write busy.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((host.documents() / "b.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  json busy = error("INSERT INTO big VALUES(1)");
  EXPECT_EQ(busy["code"], 0);
  EXPECT_EQ(busy["message"], "database is locked");
  // The lock has to last until the busy answer has been checked; ending the transaction earlier
  // would let the insert succeed.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(SQLiteBatch, AWriteToADatabaseThatCannotBeWrittenIsADatabaseError) {
  host.rows("b.db", "CREATE TABLE t(v)");
  host.rows("b.db", "PRAGMA query_only = 1");
  EXPECT_EQ(error("INSERT INTO t VALUES(1)"),
            json({{"code", 1}, {"message", "attempt to write a readonly database"}}));
}

TEST_F(SQLiteBatch, OnlyTheFirstStatementRunsAndFailuresDoNotStopTheBatch) {
  // The last request lists the tables and finds "t" alone, which proves that the text after the
  // first semicolon was ignored. The failed second request leaves the third unaffected, and a
  // successful entry has no "error" key.
  json entries = host.batch(
      "b.db", json::array({
                  {{"sql", "CREATE TABLE t(v); CREATE TABLE never(v)"}},
                  {{"sql", "INSERT INTO nowhere VALUES(1)"}},
                  {{"sql", "INSERT INTO t VALUES(?)"}, {"params", json::array({"after"})}},
                  {{"sql", "SELECT name FROM sqlite_master ORDER BY name"}},
              }));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0]["type"], "success");
  EXPECT_EQ(entries[1]["type"], "error");
  EXPECT_EQ(entries[2]["type"], "success");
  EXPECT_FALSE(entries[2].contains("error"));
  EXPECT_EQ(entries[3]["result"]["rows"], json::parse(R"([{"name":"t"}])"));
}

TEST_F(SQLiteBatch, RowsReadBeforeAStepFailureAreDropped) {
  host.rows("b.db", "CREATE TABLE t(v)");
  host.rows("b.db", "INSERT INTO t VALUES('a'), ('b'), (NULL)");
  // Ordering by rowid puts the NULL last. 'a' and 'b' match and are already read when REGEXP fails
  // on the third row, and the answer must then be the error alone, without those two rows.
  json e = error("SELECT v FROM t WHERE v REGEXP '.' ORDER BY rowid");
  EXPECT_EQ(e, json({{"code", 5}, {"message", "no string"}}));
}

TEST_F(SQLiteBatch, ParametersAreBoundByKind) {
  host.rows("b.db", "CREATE TABLE p(v)");  // no type affinity
  struct Case {
    json param;
    const char* type;
    json stored;
  };
  // The integers test the edges of exact storage: -9007199254740993 lies just past what a double
  // can hold exactly, and 18446744073709551615 exceeds a signed 64-bit integer and so becomes a
  // real. Booleans are stored as reals, and 1.0 stays a real although it is whole. The text with a
  // zero byte must keep all three bytes, so its length can't be taken from the terminator. Arrays
  // and objects are bound as their JSON text.
  const Case cases[] = {
      {nullptr, "null", nullptr},
      {42, "integer", 42},
      {-9007199254740993LL, "integer", -9007199254740993LL},
      {std::numeric_limits<std::int64_t>::max(), "integer", std::numeric_limits<std::int64_t>::max()},
      {18446744073709551615ULL, "real", 18446744073709551615.0},
      {2.5, "real", 2.5},
      {1.0, "real", 1.0},
      {true, "real", 1.0},
      {false, "real", 0.0},
      {"text", "text", "text"},
      {"x-blob:AAAA", "text", "x-blob:AAAA"},
      {std::string("a\0b", 3), "text", std::string("a\0b", 3)},
      {json::array({1, "two"}), "text", R"([1,"two"])"},
      {json({{"k", 1}}), "text", R"({"k":1})"},
  };
  for (const auto& c : cases) {
    // Both uses of ?1 share one bound value: typeof shows the storage class SQLite was given, and
    // the second column shows what comes back to the page.
    json rows = host.rows("b.db", "SELECT typeof(?1) AS type, ?1 AS v", json::array({c.param}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["type"], c.type) << c.param.dump();
    EXPECT_EQ(rows[0]["v"], c.stored) << c.param.dump();
  }
  // Placeholders left without a value are NULL.
  EXPECT_EQ(host.rows("b.db", "SELECT ?2 IS NULL AS unset", json::array({1})),
            json::parse(R"([{"unset":1}])"));
}

TEST_F(SQLiteBatch, ColumnValuesByStorageType) {
  // Nine columns are selected but eight come back, because x'ff00' is not valid UTF-8 and its key
  // is left out. An infinite real, here 1e308 * 10, becomes null since JSON has no number for it.
  // A blob with valid text arrives as that text, and an empty blob as an empty string.
  json rows = host.rows("b.db",
                        "SELECT 9223372036854775807 AS big, -1 AS neg, 0.1 AS r, 1e308 * 10 AS inf,"
                        " NULL AS n, 'quote\" back\\ tab\t nl\n ctl\x01 é 😀' AS s,"
                        " CAST('utf8 text' AS BLOB) AS b, x'ff00' AS bad, x'' AS empty");
  ASSERT_EQ(rows.size(), 1u);
  const json& row = rows[0];
  EXPECT_EQ(row["big"], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(row["neg"], -1);
  EXPECT_EQ(row["r"], 0.1);
  EXPECT_EQ(row["inf"], nullptr);
  EXPECT_EQ(row["n"], nullptr);
  EXPECT_EQ(row["s"], "quote\" back\\ tab\t nl\n ctl\x01 é 😀");
  EXPECT_EQ(row["b"], "utf8 text");
  EXPECT_FALSE(row.contains("bad"));
  EXPECT_EQ(row["empty"], "");
  EXPECT_EQ(row.size(), 8u);
}

TEST_F(SQLiteBatch, InvalidUTF8LeavesOnlyThatColumnOut) {
  // Blob literals put these exact bytes into a column. The neighbours "a" and "c" must survive, so
  // one bad value costs neither the row nor the statement.
  const char* invalid[] = {"x'80'", "x'c0af'", "x'e08080'", "x'eda080'", "x'f4908080'", "x'e282'"};
  for (const char* bytes : invalid) {
    json rows = host.rows("b.db", std::string("SELECT 1 AS a, ") + bytes + " AS b, 2 AS c");
    EXPECT_EQ(rows, json::parse(R"([{"a":1,"c":2}])")) << bytes;
  }
  EXPECT_EQ(host.rows("b.db", "SELECT x'f09f9880' AS b"), json::parse(R"([{"b":"😀"}])"));
}

TEST_F(SQLiteBatch, RepeatedColumnNamesKeepTheLaterValue) {
  EXPECT_EQ(host.rows("b.db", "SELECT 1 AS a, 2 AS a, 3 AS b"), json::parse(R"([{"a":2,"b":3}])"));
}

TEST_F(SQLiteBatch, RowsAffectedAndInsertId) {
  host.rows("b.db", "CREATE TABLE t(v)");
  // A SELECT reports no affected rows and no insertId. The UPDATE of two rows still reports 2, the
  // id of the earlier INSERT, because SQLite remembers the last inserted rowid per connection.
  // When no row changes, as in the final UPDATE, insertId is omitted.
  json select = host.run("b.db", "SELECT * FROM t")["result"];
  EXPECT_EQ(select, json::parse(R"({"rows":[],"rowsAffected":0})"));
  json insert = host.run("b.db", "INSERT INTO t VALUES(1), (2)")["result"];
  EXPECT_EQ(insert, json::parse(R"({"rows":[],"rowsAffected":2,"insertId":2})"));
  json update = host.run("b.db", "UPDATE t SET v = v + 1")["result"];
  EXPECT_EQ(update, json::parse(R"({"rows":[],"rowsAffected":2,"insertId":2})"));
  json none = host.run("b.db", "UPDATE t SET v = 0 WHERE v > 100")["result"];
  EXPECT_EQ(none, json::parse(R"({"rows":[],"rowsAffected":0})"));
}

TEST_F(SQLiteBatch, RepeatedStatementsKeepTheirOwnParametersAndLeaveNothingRunning) {
  host.rows("b.db", "CREATE TABLE t(v)");
  const json insert = {{"sql", "INSERT INTO t VALUES(?)"}};
  const json select = {{"sql", "SELECT v FROM t ORDER BY v"}};
  // The same INSERT text runs four times in one transaction. The third run has no parameters and
  // must store NULL, not the 2 bound before it; NULL sorts first in the rows read next. The fourth
  // has one value too many, so it fails before inserting "x", and the second SELECT still finds
  // three rows.
  json entries = host.batch(
      "b.db", json::array({{{"sql", "BEGIN"}}, {{"sql", insert["sql"]}, {"params", {1}}},
                           {{"sql", insert["sql"]}, {"params", {2}}}, insert, select,
                           {{"sql", insert["sql"]}, {"params", {"x", "one too many"}}}, select,
                           {{"sql", "COMMIT"}}}));
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[3]["result"]["insertId"], 3);  // the third INSERT bound nothing: NULL
  EXPECT_EQ(entries[4]["result"]["rows"], json::parse(R"([{"v":null},{"v":1},{"v":2}])"));
  EXPECT_EQ(entries[5]["type"], "error");  // too many parameters
  EXPECT_EQ(entries[6]["result"]["rows"].size(), 3u);
  // The COMMIT found no statement still running.
  EXPECT_EQ(entries[7]["type"], "success") << entries[7].dump();
}

TEST_F(SQLiteBatch, SingleStatementAnswersWithItsOwnStatus) {
  host.rows("b.db", "CREATE TABLE t(v)");
  // Unlike a batch, which answers OK and reports failures inside its entries, this command puts
  // the failure in the answer's status. Its message is the bare result or error, with no "type"
  // around it.
  Answer ok = host.call("executeSql", {{"dbargs", {{"dbname", "b.db"}}},
                                       {"ex", {{"sql", "INSERT INTO t VALUES(?)"},
                                               {"params", json::array({"x"})}}}});
  EXPECT_EQ(ok.status, OK);
  EXPECT_EQ(ok.message, json::parse(R"({"rows":[],"rowsAffected":1,"insertId":1})"));
  Answer bad = host.call("executeSql", {{"dbargs", {{"dbname", "b.db"}}}, {"ex", {{"sql", "nope"}}}});
  EXPECT_EQ(bad.status, Error);
  EXPECT_EQ(bad.message["code"], 5);
  Answer closed = host.call("executeSql", {{"dbargs", {{"dbname", "zz"}}}, {"ex", {{"sql", "nope"}}}});
  EXPECT_EQ(closed.status, Error);
  EXPECT_EQ(closed.message, "INTERNAL PLUGIN ERROR: No such database, you must open it first");
}

// The service binds a large command's parameters from its arguments as read: every request
// answers as it does from the value of the same text.
TEST_F(SQLiteBatch, ABatchAsReadAnswersAsTheValueOfItsTextDoes) {
  // quote() renders the bound value as an SQL literal, so a parameter bound with another type or
  // less precision shows up even where the returned value looks alike.
  const std::string bound = R"("SELECT typeof(?1) AS type, quote(?1) AS v, ?1 AS same")";
  const std::string on = R"("dbargs":{"dbname":"b.db"},"executes":)";
  const std::string cases[] = {
      // Every kind of parameter.
      "{" + on + "[" + [&] {
        std::string requests;
        for (const char* param :
             {"null", "42", "-9007199254740993", "9223372036854775807", "9223372036854775808",
              "18446744073709551615", "-9223372036854775808", "2.5", "1.0", "-0", "1e300",
              "true", "false", R"("text é 😀")", R"("a\u0000b")", R"("\ud83d\ude00")",
              R"([1,"two",{"b":1,"a":[2.5]}])", R"({"z":1,"a":null,"z":2})"})
          requests += std::string(requests.empty() ? "" : ",") + R"({"sql":)" + bound +
                      R"(,"params":[)" + param + "]}";
        return requests;
      }() + "]}",
      // Requests the service refuses or runs without parameters, and repeated keys.
      "{" + on + R"([5,null,{},{"sql":7},{"params":[1]},{"sql":"SELECT ? AS v","params":{"0":1}},
        {"sql":"SELECT 1 AS a","sql":"SELECT 2 AS a"},
        {"sql":"SELECT ? AS v","params":[1],"params":[2]},{"sql":"SELECT 3 AS a\u0000 garbage"},
        {"sql":"SELEC 1"},{"sql":"SELECT ?","params":[1,2]}]})",
      // The database named or not.
      R"({"executes":[{"sql":"SELECT 1"}]})",
      R"({"dbargs":{"dbname":"other.db"},"executes":[{"sql":"SELECT 1"}]})",
      R"({"dbargs":{"dbname":5},"dbargs":{"dbname":"b.db"},
          "executes":[{"sql":"SELECT 1 AS a"}]})",
      // Options without a list of requests, or that the host's value turns into bytes.
      "{" + on + "{}}",
      R"({"dbargs":{"dbname":"b.db"}})",
      R"({"TVLType":"ArrayBuffer","data":"AAEC","dbargs":{"dbname":"b.db"},
          "executes":[{"sql":"SELECT 1"}]})",
  };
  // The flag picks the path: true binds from the arguments as read, false from a parsed value. The
  // dumps are compared as text because JSON equality treats 1 and 1.0 as the same number.
  for (const auto& options : cases) {
    Answer asRead = host.batchOfText(options, true);
    Answer asValue = host.batchOfText(options, false);
    EXPECT_EQ(asRead.status, OK) << options;
    EXPECT_EQ(asRead.message.dump(), asValue.message.dump()) << options;
  }
  // Entry 17 is the last parameter of the list, {"z":1,"a":null,"z":2}. The repeated key keeps its
  // first position and takes the later value, so "z" comes first and holds 2.
  EXPECT_EQ(host.batchOfText(cases[0], true).message[17]["result"]["rows"][0]["same"],
            R"({"z":2,"a":null})");  // as JSON.stringify gives it
  // Agreement between the two paths would also hold if both were wrong, so the expected values are
  // stated as well: with "sql" or "params" given twice, the later one counts.
  EXPECT_EQ(host.batchOfText(cases[1], true).message[6]["result"]["rows"][0]["a"], 2);
  EXPECT_EQ(host.batchOfText(cases[1], true).message[7]["result"]["rows"][0]["v"], 2);
}

// Rows are read back as the page's module puts the parts together: each statement's parts, in
// order, ahead of the rows in its entry; an entry that is an error drops them.
json assembled(const std::vector<Answer>& answers) {
  // The loop below stops one short of the end because the last answer holds the entries and the
  // earlier ones hold only rows. Adding 1 to k, instead of subtracting from the unsigned size,
  // avoids wrapping round.
  if (answers.empty()) return json();
  std::map<int, json> parts;
  for (std::size_t k = 0; k + 1 < answers.size(); ++k) {
    EXPECT_TRUE(answers[k].keepCallback);
    json& rows = parts[answers[k].message["statement"].get<int>()];
    for (auto& row : answers[k].message["rows"]) rows.push_back(row);
  }
  EXPECT_FALSE(answers.back().keepCallback);
  json entries = answers.back().message;
  for (auto& [index, rows] : parts) {
    json& entry = entries.at(index);
    if (entry["type"] != "success") continue;
    // The entry may still carry the rows read after the last part was sent, so these are appended
    // behind the collected ones before the whole list replaces them.
    for (auto& row : entry["result"]["rows"]) rows.push_back(row);
    entry["result"]["rows"] = rows;
  }
  return entries;
}

// A long row set goes to the page in parts while it is read, when the page asks for parts:
// put together, they answer what the one answer does, a failure after some parts included.
TEST_F(SQLiteBatch, RowsInPartsMakeTheAnswerThatComesWithout) {
  // Each row's pad is 113 bytes in UTF-8: 110 digits, a space and a two-byte letter. With 9000
  // rows, one set comes to about 1 MB, long enough to be sent in several parts.
  const std::string rows =
      R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) )"
      R"(SELECT i, printf('%0110d é', i) AS pad FROM n)";
  // The second statement's CASE has no ELSE, so from row 8500 on it yields NULL and REGEXP fails.
  // By then some rows have already gone out, which is why statement 1 is among those with parts
  // although its entry is an error. Statement 2 returns a single short row and sends none.
  const std::string executes = R"("executes":[{"sql":")" + rows + R"("},{"sql":")" + rows +
                               R"( WHERE CASE WHEN i < 8500 THEN 'x' END REGEXP '.'"},)"
                               R"({"sql":"SELECT 7 AS seven"},{"sql":")" + rows + R"("}])";
  const std::string whole = R"({"dbargs":{"dbname":"b.db"},)" + executes + "}";
  const std::string inParts = R"({"dbargs":{"dbname":"b.db"},"inParts":true,)" + executes + "}";
  for (bool asRead : {false, true}) {
    auto one = host.answersToText(whole, asRead);
    ASSERT_EQ(one.size(), 1u);
    auto parted = host.answersToText(inParts, asRead);
    ASSERT_GT(parted.size(), 3u);  // three long row sets, one of which fails after a part
    std::set<int> statements;
    for (std::size_t k = 0; k + 1 < parted.size(); ++k)
      statements.insert(parted[k].message["statement"].get<int>());
    EXPECT_EQ(statements, (std::set<int>{0, 1, 3}));
    EXPECT_EQ(assembled(parted), one.front().message);
    EXPECT_EQ(one.front().message[1]["type"], "error");
  }
}

// The page's module makes each two numbers of the answer into the full entry they stand for.
json fullEntries(const json& message) {
  json entries = json::array();
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (!message[i].is_number()) {
      entries.push_back(message[i]);
      continue;
    }
    // A pair is rowsAffected followed by insertId, with null where the full entry would have no
    // insertId: 2,3 becomes {"rows":[],"rowsAffected":2,"insertId":3}. The increment below
    // consumes the second number, so the loop moves on to the next entry.
    json result = {{"rows", json::array()}, {"rowsAffected", message[i]}};
    if (!message[++i].is_null()) result["insertId"] = message[i];
    entries.push_back({{"result", result}, {"type", "success"}});
  }
  return entries;
}

// Asked for, the entries of statements that succeeded without rows come as numbers, and stand
// for exactly the entries that come without the asking: rows, in parts or not, and errors stay
// full.
TEST_F(SQLiteBatch, RowlessEntriesAsNumbersStandForTheFullOnes) {
  // The raw strings use the delimiter j because the SQL contains a closing parenthesis followed by
  // a quote, which would end a plain raw string early.
  const std::string executes =
      R"j("executes":[{"sql":"BEGIN"},{"sql":"CREATE TABLE t(v)"},)j"
      R"j({"sql":"INSERT INTO t VALUES(?)","params":[7]},{"sql":"INSERT INTO t VALUES(8), (9)"},)j"
      R"j({"sql":"SELECT v FROM t WHERE v > 100"},{"sql":"UPDATE t SET v = v + 1"},)j"
      R"j({"sql":"SELECT v FROM t"},{"sql":"INSERT INTO nowhere VALUES(1)"},)j"
      R"j({"sql":"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) )j"
      R"j(SELECT printf('%0200d', i) AS pad FROM n"},{"sql":"COMMIT"}]})j";
  const std::string on = R"({"dbargs":{"dbname":"b.db"},"inParts":true,)";
  for (bool asRead : {false, true}) {
    host.rows("b.db", "DROP TABLE IF EXISTS t");
    json full = assembled(host.answersToText(on + executes, asRead));
    // The first run committed its table, so it is dropped again; otherwise CREATE TABLE would fail
    // and the two runs could not be compared.
    host.rows("b.db", "DROP TABLE IF EXISTS t");
    auto answers = host.answersToText(on + R"("rowlessAsNumbers":true,)" + executes, asRead);
    json& numbers = answers.back().message;
    // Ten statements give 17 elements: six rowless ones as pairs make 12, the rows, the error and
    // the long row set stay three objects, and COMMIT adds the final pair.
    ASSERT_EQ(numbers.size(), 17u) << numbers.dump().substr(0, 200);
    json::array_t head(numbers.begin(), numbers.begin() + 12);
    EXPECT_EQ(json(head), json::parse("[0,null,0,null,1,1,2,3,0,null,3,3]"));
    for (int kept : {12, 13, 14}) EXPECT_TRUE(numbers[kept].is_object()) << numbers[kept].dump();
    EXPECT_EQ(numbers[16], nullptr);
    // "numbers" refers to the message inside the last answer, so this assignment expands that
    // answer in place before it is assembled with its parts.
    numbers = fullEntries(numbers);
    EXPECT_EQ(assembled(answers), full);
  }
}

// Asked for, a request without "sql" runs the SQL of the request before it, and answers as that
// request written out does; a request whose "sql" is there but no text still fails.
TEST_F(SQLiteBatch, ARequestWithoutSqlRepeatsTheOneBeforeWhenAskedTo) {
  host.rows("b.db", "CREATE TABLE t(v)");
  const std::string insert = R"j({"sql":"INSERT INTO t VALUES(?)","params":)j";
  const std::string bad = R"j({"sql":"INSERT INTO nowhere VALUES(?)","params":)j";
  const std::string on = R"j({"dbargs":{"dbname":"b.db"},)j";
  // The first request has nothing before it to repeat and fails. Values 2 and 3 reuse the good
  // INSERT, and 5 reuses the bad one, since a failed statement can be repeated too. After the
  // request whose "sql" is 7, the one with [7] has no SQL to take over, and neither has the one
  // after the bare 5.
  const std::string repeated = R"j("executes":[{"params":[0]},)j" + insert +
                               R"j([1]},{"params":[2]},{"params":[3],"x":1},)j" + bad +
                               R"j([4]},{"params":[5]},{"sql":7,"params":[6]},{"params":[7]},)j"
                               R"j(5,{"params":[8]}]})j";
  const std::string written = R"j("executes":[{"params":[0]},)j" + insert + "[1]}," + insert +
                              "[2]}," + insert + "[3]}," + bad + "[4]}," + bad +
                              R"j([5]},{"sql":7,"params":[6]},{"params":[7]},5,{"params":[8]}]})j";
  // Emptying the table first makes rowids start at 1 again, so the insertId values of separate
  // runs are comparable.
  auto run = [&](const std::string& executes, bool asRead) {
    host.rows("b.db", "DELETE FROM t");
    json entries = host.batchOfText(on + executes, asRead).message;
    return std::pair(entries, host.rows("b.db", "SELECT group_concat(v) AS v FROM t")[0]["v"]);
  };
  for (bool asRead : {false, true}) {
    auto [asked, rows] = run(R"j("sqlRepeats":true,)j" + repeated, asRead);
    ASSERT_EQ(asked.size(), 10u);
    EXPECT_EQ(asked, run(written, asRead).first);
    EXPECT_EQ(rows, "1,2,3");
    // Code 5 is the engine's error for the unknown table, which shows that the earlier SQL really
    // ran again; a request with no SQL would have a plain string as its result.
    EXPECT_EQ(asked[5]["result"]["code"], 5);
    EXPECT_EQ(run(repeated, asRead).first[2]["type"], "error");  // not asked
  }
}

// The page's module sends a long batch in parts, which run in turn as one batch would; a part
// that comes without the one before it is refused, and nothing of it runs.
TEST_F(SQLiteBatch, PartsOfABatchRunInTurnAndOneWithoutTheOneBeforeIsRefused) {
  host.rows("b.db", "CREATE TABLE t(v)");
  // Sends one part without waiting for its answer, so several can be queued together. The id finds
  // the answer later, once settle() has returned.
  auto part = [&](const char* batch, int index, json executes, const std::string& id) {
    host.send("backgroundExecuteSqlBatch",
              {{"dbargs", {{"dbname", "b.db"}}},
               {"executes", std::move(executes)},
               {"part", {{"batch", batch}, {"index", index}}}},
              id);
  };
  const json begin = {{"sql", "BEGIN"}};
  const json insert = {{"sql", "INSERT INTO t VALUES(?)"}, {"params", {1}}};
  const json commit = {{"sql", "COMMIT"}};
  // Batch x spreads a transaction over two parts, which works only if they run in order on the
  // same connection. Batch y skips index 1, so the part holding its COMMIT must be refused.
  part("x", 0, json::array({begin, insert}), "x0");
  part("x", 1, json::array({insert, commit}), "x1");
  part("y", 0, json::array({begin, insert}), "y0");
  part("y", 2, json::array({insert, commit}), "y2");
  host.settle();
  for (const char* id : {"x0", "x1", "y0"}) {
    auto answers = host.answersFor(id);
    ASSERT_EQ(answers.size(), 1u) << id;
    for (const auto& entry : answers[0].message) EXPECT_EQ(entry["type"], "success") << id;
  }
  // A refused part gets one answer with an error status and a text, not a list with an entry for
  // each request.
  auto refused = host.answersFor("y2");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].status, Error);
  EXPECT_EQ(refused[0].message,
            "INTERNAL PLUGIN ERROR: a part of the batch came without the one before it");
  // y's transaction is still open: its COMMIT did not run.
  host.rows("b.db", "ROLLBACK");
  // The two rows are those x committed. The one y inserted was rolled back; had y's last part run,
  // its COMMIT would have left four.
  EXPECT_EQ(host.rows("b.db", "SELECT count(*) AS n FROM t")[0]["n"], 2);
}

}  // namespace
}  // namespace tvl::test
