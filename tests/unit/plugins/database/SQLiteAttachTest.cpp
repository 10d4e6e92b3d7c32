/*
 * Checks which files a page's SQL can reach when it names one in ATTACH or VACUUM INTO. The
 * fixture opens the service's database and puts a foreign SQLite file in a folder next to the
 * documents folder. The first test sends statements that must be refused, compares the whole
 * message and then looks for traces on disk. The second runs permitted statements in sequence on
 * one connection and confirms that their files appear where expected.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "DatabaseHost.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;

// The service's database "a.db" and, beside the app's folders, files of the user that a page
// must not reach.
class SQLiteAttach : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.open("a.db").status, TVLResultStatus_OK);
    host.rows("a.db", "CREATE TABLE t(v)");
    // Being a sibling of the documents folder, this one can be reached as "../outside" from there,
    // which the dotted and percent-encoded paths below rely on.
    outside = host.documents().parent_path() / "outside";
    fs::create_directories(outside);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((outside / "victim.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE secret(v); INSERT INTO secret VALUES('s');", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  }

  std::string in(const fs::path& folder, const std::string& name) { return (folder / name).string(); }

  DatabaseHost host;
  fs::path outside;
};

TEST_F(SQLiteAttach, FilesOutsideTheAppsDatabaseFoldersAreRefusedWithTheReason) {
  const fs::path docs = host.documents();
  // The link lies inside the documents but leads out of them, so judging the path by its text
  // alone would let it through. The "-old" folder likewise begins with the documents folder's full
  // name, which a bare prefix comparison would accept.
  fs::create_symlink(outside / "victim.db", docs / "link.db");
  fs::create_directories(docs.string() + "-old");
  struct Case {
    std::string sql;
    json params;
    std::string named;  // the file the refusal names
  };
  const Case cases[] = {
      {"ATTACH DATABASE '" + in(outside, "victim.db") + "' AS v", json::array(), in(outside, "victim.db")},
      {"ATTACH '" + in(outside, "new.sh") + "' AS n", json::array(), in(outside, "new.sh")},
      {"VACUUM INTO '" + in(outside, "copy.db") + "'", json::array(), in(outside, "copy.db")},
      {"VACUUM INTO ?", json::array({in(outside, "param.db")}), in(outside, "param.db")},
      {"ATTACH 'file:" + in(outside, "uri.db") + "?mode=rwc' AS u", json::array(),
       "file:" + in(outside, "uri.db") + "?mode=rwc"},
      {"ATTACH 'file:" + in(docs, "..%2Foutside%2Furi.db") + "' AS u", json::array(),
       "file:" + in(docs, "..%2Foutside%2Furi.db")},
      {"ATTACH 'file://elsewhere" + in(docs, "x.db") + "' AS u", json::array(),
       "file://elsewhere" + in(docs, "x.db")},
      {"ATTACH '" + in(docs, "../outside/dots.db") + "' AS d", json::array(), in(docs, "../outside/dots.db")},
      {"ATTACH '" + in(docs, "link.db") + "' AS l", json::array(), in(docs, "link.db")},
      {"ATTACH '" + docs.string() + "-old/x.db' AS s", json::array(), docs.string() + "-old/x.db"},
      {"ATTACH 'relative.db' AS r", json::array(), "relative.db"},
      {"ATTACH 'FILE:" + in(docs, "x.db") + "' AS c", json::array(), "FILE:" + in(docs, "x.db")},
  };
  for (const auto& c : cases) {
    json entry = host.run("a.db", c.sql, c.params);
    ASSERT_EQ(entry.value("type", ""), "error") << c.sql;
    EXPECT_EQ(entry["error"]["message"],
              "not authorized: '" + c.named +
                  "' is outside the app's database folders, the only ones ATTACH and VACUUM INTO "
                  "may reach")
        << c.sql;
  }
  // The file itself lies in the permitted documents folder, so this refusal comes from the form of
  // the argument and not from the place.
  json expression = host.run("a.db", "ATTACH (SELECT '" + in(docs, "x.db") + "') AS e");
  EXPECT_EQ(expression["error"]["message"],
            "not authorized: ATTACH names its file as a text, not as an expression or a parameter");
  // SQLite creates missing files for these statements, so their absence shows that the refusal
  // came before anything was opened for writing.
  for (const char* made : {"new.sh", "copy.db", "param.db", "uri.db", "dots.db"})
    EXPECT_FALSE(fs::exists(outside / made)) << made;
  EXPECT_FALSE(fs::exists("relative.db"));
  EXPECT_EQ(host.rows("a.db", "PRAGMA database_list").size(), 1u);
}

TEST_F(SQLiteAttach, TheAppsOwnDatabasesMemoryAndTemporaryOnesStayReachable) {
  const fs::path docs = host.documents();
  const fs::path local = host.library() / "LocalDatabase";
  const std::string cwd = fs::current_path().string();
  // Relative names resolve against the process's working folder, which all tests in the process
  // share; it is put back once the statements have run.
  ASSERT_EQ(chdir(docs.c_str()), 0);
  const std::string statements[] = {
      "ATTACH '" + in(local, "other.db") + "' AS other",
      "CREATE TABLE other.kept(v)",
      "INSERT INTO other.kept VALUES(42)",
      "ATTACH 'file:" + in(docs, "u%2Edb") + "?mode=rwc' AS u",
      "ATTACH 'relative.db' AS r",  // against the working folder, here the documents
      "ATTACH '' AS scratch",
      "ATTACH ':memory:' AS m",
      "VACUUM",
      "VACUUM INTO '" + in(docs, "copy.db") + "'",
      "DETACH other",
  };
  for (const auto& sql : statements) host.rows("a.db", sql);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  for (const fs::path& made : {local / "other.db", docs / "u.db", docs / "relative.db", docs / "copy.db"})
    EXPECT_TRUE(fs::exists(made)) << made;
  // Reading 42 back through a separate open shows that the attached file is the one the service
  // itself uses under this name.
  ASSERT_EQ(host.open("other.db", "nosync").status, TVLResultStatus_OK);
  EXPECT_EQ(host.rows("other.db", "SELECT v FROM kept"), json::array({{{"v", 42}}}));
}

}  // namespace
}  // namespace tvl::test
