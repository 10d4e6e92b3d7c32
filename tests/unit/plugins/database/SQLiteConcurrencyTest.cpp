#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "DatabaseHost.h"
#include "support/LogCapture.h"

namespace tvl::test {
namespace {

constexpr int OK = TVLResultStatus_OK;

json insertBatch(const std::string& dbname, int id) {
  return {{"dbargs", {{"dbname", dbname}}},
          {"executes", json::array({
                           {{"sql", "INSERT INTO t(batch, v) VALUES(?, ?)"},
                            {"params", json::array({id, "row " + std::to_string(id)})}},
                           {{"sql", "SELECT count(*) AS n FROM t WHERE v REGEXP ?"},
                            {"params", json::array({"^row [0-9]+$"})}},
                           {{"sql", "UPDATE t SET v = v WHERE batch = ?"},
                            {"params", json::array({id})}},
                           {{"sql", "SELECT base64(v) AS b FROM t WHERE batch = ?"},
                            {"params", json::array({id})}},
                       })}};
}

// Many batches at once on shared and separate connections, while other names are opened,
// closed and deleted under them: nothing crashes, every command gets exactly one answer, and
// the databases that stay open lose no write.
TEST(SQLiteConcurrency, BatchesRaceOpensClosesAndDeletes) {
  LogCapture log;
  DatabaseHost host;
  const std::vector<std::string> stable = {"a.db", "b.db"};
  const std::vector<std::string> churned = {"c.db", "d.db"};
  for (const auto& name : stable) {
    ASSERT_EQ(host.open(name).status, OK);
    host.rows(name, "CREATE TABLE t(batch INTEGER, v TEXT)");
  }
  for (const auto& name : churned) {
    ASSERT_EQ(host.open(name).status, OK);
    host.rows(name, "CREATE TABLE t(batch INTEGER, v TEXT)");
  }

  std::mt19937 random(20240601);
  std::map<std::string, std::string> kindOf;  // callback id -> what was sent
  std::map<std::string, int> stableInserts;
  int next = 0;
  for (int i = 0; i < 250; ++i) {
    std::string id = "c" + std::to_string(++next);
    unsigned pick = random() % 10;
    if (pick < 6) {
      const std::string& name = stable[pick % 2];
      host.send("backgroundExecuteSqlBatch", insertBatch(name, next), id);
      kindOf[id] = "stable";
      ++stableInserts[name];
    } else if (pick < 8) {
      host.send("backgroundExecuteSqlBatch", insertBatch(churned[pick % 2], next), id);
      kindOf[id] = "churned";
    } else {
      const std::string& name = churned[random() % 2];
      const char* actions[] = {"open", "close", "delete"};
      std::string action = actions[random() % 3];
      host.send(action, action == "open" ? json{{"name", name}} : json{{"path", name}}, id);
      kindOf[id] = action;
    }
    if (i % 50 == 0) {
      // Statements on the thread that delivers commands share the connections too.
      std::string single = "s" + std::to_string(++next);
      host.send("executeSql",
                {{"dbargs", {{"dbname", "a.db"}}}, {"ex", {{"sql", "SELECT count(*) FROM t"}}}},
                single);
      kindOf[single] = "single";
    }
  }
  host.settle();

  std::map<std::string, int> answered;
  for (const auto& answer : host.answers()) {
    ++answered[answer.callbackId];
    const std::string& kind = kindOf[answer.callbackId];
    if (kind == "stable" || kind == "single") {
      EXPECT_EQ(answer.status, OK) << answer.message.dump();
    }
    if (kind == "stable") {
      for (const auto& entry : answer.message)
        EXPECT_EQ(entry["type"], "success") << entry.dump();
    } else if (kind == "churned") {
      EXPECT_EQ(answer.status, OK);
      EXPECT_EQ(answer.message.size(), 4u);
    }
  }
  EXPECT_EQ(answered.size(), kindOf.size());
  for (const auto& [id, count] : answered) EXPECT_EQ(count, 1) << id;
  for (const auto& name : stable) {
    json rows = host.rows(name, "SELECT count(*) AS n FROM t");
    EXPECT_EQ(rows[0]["n"], stableInserts[name]) << name;
  }
}

// A delete and an open of one name sent together, in either order: a connection that stays
// registered is on the file at the path, so the page's writes land.
TEST(SQLiteConcurrency, DeleteAndOpenOfOneNameSentTogetherLeaveNoConnectionOnARemovedFile) {
  DatabaseHost host;
  const auto file = host.documents() / "race.db";
  for (int round = 0; round < 150; ++round) {
    // The file exists and the name is closed when the two are sent.
    ASSERT_EQ(host.open("race.db").status, OK);
    ASSERT_EQ(host.call("close", {{"path", "race.db"}}).status, OK);
    std::string id = std::to_string(round);
    if (round % 2) host.send("delete", {{"path", "race.db"}}, "d" + id);
    host.send("open", {{"name", "race.db"}}, "o" + id);
    if (!(round % 2)) host.send("delete", {{"path", "race.db"}}, "d" + id);
    host.settle();
    json entry = host.run("race.db", "CREATE TABLE IF NOT EXISTS t(v)");
    if (entry["error"] == "INTERNAL PLUGIN ERROR: No such database, you must open it first") continue;
    ASSERT_TRUE(std::filesystem::exists(file)) << "round " << round;
    ASSERT_EQ(entry["type"], "success") << "round " << round << ": " << entry.dump();
    ASSERT_EQ(host.call("close", {{"path", "race.db"}}).status, OK);
  }
}

}  // namespace
}  // namespace tvl::test
