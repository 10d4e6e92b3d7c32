/*
 * Sends the SQLite service the calls a page would make, through a simulated host, and checks the
 * answers, the log, the files on disk and the descriptors still open to them. The cases follow a
 * connection's life: where a name may lead, opening, closing, deletion, deeply nested values and
 * teardown. A connection is registered under its file name alone, whatever its location, so many
 * cases depend on what an earlier call left registered. A test that prepares folders before the
 * service starts builds its host with false and then calls startService itself.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "DatabaseHost.h"
#include "runtime/TVLNotifications.h"
#include "support/LogCapture.h"
#include "support/SimHost.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;

constexpr int OK = TVLResultStatus_OK;
constexpr int Error = TVLResultStatus_Error;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller rather than as an error here.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page cannot close `name`: the service holds no connection under it.
void expectNotOpen(DatabaseHost& host, const std::string& name) {
  // The probe is a real close call: were the name still open, it would be closed by the check
  // itself, so use this only once a test is done with the connection.
  EXPECT_EQ(host.call("close", {{"path", name}}).message,
            "INTERNAL PLUGIN ERROR: Specified db was not open")
      << name;
}

// A database file made outside the service, holding one table t with the value `marker`.
void makeDatabase(const fs::path& path, const std::string& marker) {
  // The marker is pasted into the SQL between single quotes, so it must not hold one. The handle
  // is closed before returning, which leaves the service as the only user of the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql = "CREATE TABLE t(v); INSERT INTO t VALUES('" + marker + "');";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// The three locations map to Documents, Library and Library/LocalDatabase. The tag is read before
// the first open, so it must already be written when the service starts.
TEST(SQLitePluginLocations, DocumentsLibraryAndTaggedLocalDatabase) {
  DatabaseHost host;
  std::string tag = readFile(host.library() / "LocalDatabase" / "CACHEDIR.TAG");
  // rfind with position 0 can match only at the very start, where tools that honour CACHEDIR.TAG
  // look for the signature; text after it is free.
  EXPECT_EQ(tag.rfind("Signature: 8a477f597d28d172789f06886806bc55", 0), 0u) << tag;

  EXPECT_EQ(host.open("d.db").message, "Database opened");
  EXPECT_EQ(host.open("l.db", "libs").message, "Database opened");
  EXPECT_EQ(host.open("n.db", "nosync").message, "Database opened");
  EXPECT_TRUE(fs::exists(host.documents() / "d.db"));
  EXPECT_TRUE(fs::exists(host.library() / "l.db"));
  EXPECT_TRUE(fs::exists(host.library() / "LocalDatabase" / "n.db"));
}

// The folder is filled before the service starts, as an earlier run would leave it. Startup must
// neither fail because the folder exists nor empty it, and must write the tag that this folder
// lacks.
TEST(SQLitePluginLocations, ExistingFolderIsReusedAndTaggedAgain) {
  DatabaseHost host(false);
  fs::create_directories(host.library() / "LocalDatabase");
  std::ofstream(host.library() / "LocalDatabase" / "keep.db") << "x";
  host.startService();
  EXPECT_EQ(host.open("n.db", "nosync").message, "Database opened");
  EXPECT_TRUE(fs::exists(host.library() / "LocalDatabase" / "n.db"));
  EXPECT_TRUE(fs::exists(host.library() / "LocalDatabase" / "keep.db"));
  EXPECT_TRUE(fs::exists(host.library() / "LocalDatabase" / "CACHEDIR.TAG"));
}

// The two obstacles stop startup at different stages, which the log prefixes tell apart: the link
// makes creating the folder fail, while a plain file gets past that stage and fails at the
// tagging. Either way the service still runs, and nosync is then answered like an unknown
// location.
TEST(SQLitePluginLocations, NoSyncLeftOutWhenFolderOrTagCannotBeMade) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& folder);
    const char* logPrefix;
  };
  const Case cases[] = {
      {"dangling link in the way", [](const fs::path& f) { fs::create_symlink("/nonexistent/x", f); },
       "INTERNAL PLUGIN ERROR: could not create no cloud sync directory at path: "},
      {"a file in the way", [](const fs::path& f) { std::ofstream(f) << "x"; },
       "INTERNAL PLUGIN ERROR: error setting nobackup flag in LocalDatabase directory: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The capture starts before the host because the message is logged while the service starts,
    // not when the page opens a database.
    LogCapture log;
    DatabaseHost host(false);
    c.prepare(host.library() / "LocalDatabase");
    host.startService();
    EXPECT_EQ(log.count(c.logPrefix), 1);
    Answer answer = host.open("n.db", "nosync");
    EXPECT_EQ(answer.status, Error);
    EXPECT_EQ(answer.message, "INTERNAL PLUGIN ERROR: open with database name missing");
  }
}

TEST(SQLitePluginOpen, RefusesMissingNamesUnknownLocationsAndNamesOutsideTheFolder) {
  LogCapture log;
  DatabaseHost host;
  // Each entry fails on its own ground: no name, a name that is not text, an unknown or null
  // location, and names that are empty or lead out of the folder or below it. The last one is
  // given its length, 13, so that the zero byte after a.db does not end the string; cut there, it
  // would be a valid name.
  const json options[] = {
      json::object(),
      {{"name", 5}},
      {{"name", "a.db"}, {"dblocation", "cloud"}},
      {{"name", "a.db"}, {"dblocation", nullptr}},
      {{"name", ""}},
      {{"name", "."}},
      {{"name", ".."}},
      {{"name", "../escaped.db"}},
      {{"name", "sub/a.db"}},
      {{"name", (host.library() / "absolute.db").string()}},
      {{"name", std::string("a.db\0/../../x", 13)}},
  };
  for (const auto& o : options) {
    Answer answer = host.call("open", o);
    EXPECT_EQ(answer.status, Error) << o.dump();
    EXPECT_EQ(answer.message, "INTERNAL PLUGIN ERROR: open with database name missing") << o.dump();
  }
  // The eleven refusals log the same text, so the capture holds it once, followed by a line for
  // the 10 repeats.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "INTERNAL PLUGIN ERROR (NOT EXPECTED): open with database name missing",
                "... repeated " + std::to_string(std::size(options) - 1) + " times"}));
  EXPECT_FALSE(fs::exists(host.documents().parent_path() / "escaped.db"));
  EXPECT_FALSE(fs::exists(host.library() / "absolute.db"));
  EXPECT_TRUE(fs::is_empty(host.documents()));
  for (const auto& o : options)
    if (o.contains("name") && o["name"].is_string()) expectNotOpen(host, o["name"]);
}

// The second attempt names a different file, Library/a.db, and is refused all the same, since the
// name is the key and not the path. The insert at the end shows that neither refusal disturbed the
// first connection.
TEST(SQLitePluginOpen, AlreadyOpenNameIsRefusedInAnyLocationAndKeepsWorking) {
  LogCapture log;
  DatabaseHost host;
  ASSERT_EQ(host.open("a.db").status, OK);
  host.rows("a.db", "CREATE TABLE t(v)");
  for (const char* location : {"docs", "libs"}) {
    Answer again = host.open("a.db", location);
    EXPECT_EQ(again.status, Error);
    EXPECT_EQ(again.message, "INTERNAL PLUGIN ERROR: database already open");
  }
  std::string docsPath = (host.documents() / "a.db").string();
  EXPECT_TRUE(log.contains("INTERNAL PLUGIN ERROR: database already open for db name: " +
                           docsPath + " (db file name: a.db)"));
  EXPECT_EQ(host.rows("a.db", "INSERT INTO t VALUES(1)"), json::array());
}

// After the reset notification the connections of the old page stay registered. The first open of
// such a name at its old location is still answered with an error, but it is not logged, because
// the new page could not know of the connection.
TEST(SQLitePluginOpen, ANewPageTakingOverItsDatabaseIsNoError) {
  LogCapture log;
  DatabaseHost host;
  ASSERT_EQ(host.open("a.db").status, OK);
  ASSERT_EQ(host.open("b.db").status, OK);
  host.sim->platform.notificationCenter->post(TVLPluginResetNotification, host.sim->webView().get());
  // The reloaded page opens its database again, once; a second open, and one of another
  // location, are the page's own clash.
  Answer again = host.open("a.db");
  EXPECT_EQ(again.status, Error);
  EXPECT_EQ(again.message, "INTERNAL PLUGIN ERROR: database already open");
  EXPECT_EQ(log.count("database already open for db name"), 0);
  EXPECT_EQ(host.open("a.db").message, "INTERNAL PLUGIN ERROR: database already open");
  EXPECT_EQ(host.open("b.db", "libs").message, "INTERNAL PLUGIN ERROR: database already open");
  // One line comes from the second open of a.db and one from b.db in another location, which is a
  // clash even as the new page's first attempt.
  EXPECT_EQ(log.count("INTERNAL PLUGIN ERROR: database already open for db name"), 2);
  EXPECT_EQ(host.rows("a.db", "SELECT 1 AS one"), json::array({{{"one", 1}}}));
  // Closed and opened again by the new page, it is the new page's own.
  ASSERT_EQ(host.call("close", {{"path", "b.db"}}).status, OK);
  ASSERT_EQ(host.open("b.db").status, OK);
  // The close ended the old registration, so this clash is with the page's own open and is logged
  // at once, taking the count from 2 to 3.
  EXPECT_EQ(host.open("b.db").status, Error);
  EXPECT_EQ(log.count("INTERNAL PLUGIN ERROR: database already open for db name"), 3);
}

// The opens are sent without waiting for answers, so they can overlap. Whichever wins, the other
// 23 must get the refusal and leave no handle behind, which the single descriptor at the end
// proves.
TEST(SQLitePluginOpen, OpensOfOneNameSentTogetherRegisterOneConnection) {
  DatabaseHost host;
  constexpr int kOpens = 24;
  for (int i = 0; i < kOpens; ++i) host.send("open", {{"name", "same.db"}}, "o" + std::to_string(i));
  host.settle();
  int opened = 0;
  for (const auto& answer : host.answers()) {
    if (answer.status == OK) ++opened;
    else EXPECT_EQ(answer.message, "INTERNAL PLUGIN ERROR: database already open");
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(host.answers().size(), static_cast<std::size_t>(kOpens));
  EXPECT_EQ(openDescriptorsTo(host.documents() / "same.db"), 1);
}

// SQLite opens a file without reading it, so sqlite3_open alone would accept this one; the fault
// appears only at the first read. The service must have made that read before answering, and must
// close the handle it already had.
TEST(SQLitePluginOpen, FileThatIsNoDatabaseIsNotRegistered) {
  DatabaseHost host;
  std::ofstream(host.documents() / "junk.db") << std::string(8192, 'j');
  Answer answer = host.open("junk.db");
  EXPECT_EQ(answer.status, Error);
  EXPECT_EQ(answer.message, "Unable to open DB with key: file is not a database");
  expectNotOpen(host, "junk.db");
  EXPECT_EQ(openDescriptorsTo(host.documents() / "junk.db"), 0);
  EXPECT_EQ(host.open(".", "docs").message, "INTERNAL PLUGIN ERROR: open with database name missing");
}

// Documents is replaced by a plain file, so the path to a.db runs through something that is not a
// folder. SQLite's own text says only that the open failed; the part in parentheses is the
// system's error.
TEST(SQLitePluginOpen, AFailedOpenSaysWhyWithTheSystemsReason) {
  DatabaseHost host;
  const fs::path documents = host.documents();
  fs::remove_all(documents);
  std::ofstream(documents) << "a file where the folder should be";
  Answer answer = host.open("a.db");
  EXPECT_EQ(answer.status, Error);
  EXPECT_EQ(answer.message, "Unable to open DB: unable to open database file (Not a directory)");
}

// Opens a database once every descriptor of the process is taken, and writes the answer.
// Twenty descriptors stay free: enough for SQLite, not for the web engine as well.
void openWithNearlyEveryDescriptorTaken() {
  DatabaseHost host;
  // The limit is lowered only after the host is built, so that its setup is not starved. It lasts
  // for the rest of the process, which is why this function must run in a death test's child.
  rlimit limit{64, 64};
  setrlimit(RLIMIT_NOFILE, &limit);
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0 && fd < 64 - 20;) taken.push_back(fd);
  std::string answer = host.open("full.db").message.get<std::string>();
  for (int fd : taken) close(fd);  // the sanitizers' reports need some
  std::fprintf(stderr, "%s\n", answer.c_str());
  // Ends the child at once with status 0, running no destructors or exit handlers, which might
  // need descriptors or wait for threads.
  std::_Exit(0);
}

TEST(SQLitePluginOpen, AnOpenThatWouldTakeTheLastDescriptorsSaysSo) {
#ifdef TAVOLIN_SANITIZED
  GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
#endif
  // The statement runs in a child process, and its stderr is matched as a regular expression,
  // hence the escaped parenthesis. The answer has to come from the host's reserve of 32, since
  // fewer than that are free.
  EXPECT_EXIT(openWithNearlyEveryDescriptorTaken(), ::testing::ExitedWithCode(0),
              "Unable to open DB: too many open files \\(the host keeps the last 32 descriptors");
}

TEST(SQLitePluginOpen, ConnectionBehavesAsTheServicePromises) {
  DatabaseHost host;
  ASSERT_EQ(host.open("c.db").status, OK);
  // SQLite reports these settings as numbers: 3 is EXTRA for synchronous and 2 is MEMORY for
  // temp_store.
  EXPECT_EQ(host.rows("c.db", "PRAGMA synchronous"), json::parse(R"([{"synchronous":3}])"));
  EXPECT_EQ(host.rows("c.db", "PRAGMA temp_store"), json::parse(R"([{"temp_store":2}])"));
  // Defensive mode: the schema cannot be edited by hand even with writable_schema on.
  host.rows("c.db", "CREATE TABLE t(v)");
  host.rows("c.db", "PRAGMA writable_schema = ON");
  json edit = host.run("c.db", "UPDATE sqlite_master SET sql = 'CREATE TABLE t(w)'");
  EXPECT_EQ(edit["type"], "error") << edit.dump();
  // Extension loading is off by default in SQLite, and the refusal comes from SQLite itself, so
  // its text arrives in the error's message field.
  json load = host.run("c.db", "SELECT load_extension('libm.so.6')");
  EXPECT_EQ(load["type"], "error") << load.dump();
  EXPECT_EQ(load["error"]["message"], "not authorized");
}

// The outcome depends on three things: the key being present, a file of that name in www, and none
// yet in Documents. shipped.db meets them all and is copied, mine.db already exists, fresh.db has
// no source and plain.db lacks the key.
TEST(SQLitePluginOpen, CreateFromResourceCopiesTheSitesFileOnlyWhenNoneExists) {
  LogCapture log;
  DatabaseHost host(false);
  host.startService();
  fs::create_directories(host.app.root() / "www");
  makeDatabase(host.app.root() / "www" / "shipped.db", "shipped");
  makeDatabase(host.documents() / "mine.db", "mine");
  fs::copy_file(host.app.root() / "www" / "shipped.db", host.app.root() / "www" / "mine.db");

  // The key counts, whatever its value.
  EXPECT_EQ(host.call("open", {{"name", "shipped.db"}, {"createFromResource", false}}).status, OK);
  EXPECT_EQ(host.rows("shipped.db", "SELECT v FROM t"), json::parse(R"([{"v":"shipped"}])"));
  std::string source = (host.app.root() / "www" / "shipped.db").string();
  EXPECT_TRUE(log.contains("Found prepopulated DB: " + source));
  EXPECT_TRUE(log.contains("Copied pre-populated DB content to: " +
                           (host.documents() / "shipped.db").string()));

  EXPECT_EQ(host.call("open", {{"name", "mine.db"}, {"createFromResource", 1}}).status, OK);
  EXPECT_EQ(host.rows("mine.db", "SELECT v FROM t"), json::parse(R"([{"v":"mine"}])"));

  EXPECT_EQ(host.call("open", {{"name", "fresh.db"}, {"createFromResource", nullptr}}).status, OK);
  EXPECT_EQ(host.rows("fresh.db", "SELECT count(*) AS n FROM sqlite_master"),
            json::parse(R"([{"n":0}])"));

  // Without the key nothing is copied.
  fs::copy_file(host.app.root() / "www" / "shipped.db", host.app.root() / "www" / "plain.db");
  EXPECT_EQ(host.open("plain.db").status, OK);
  EXPECT_EQ(host.rows("plain.db", "SELECT count(*) AS n FROM sqlite_master"),
            json::parse(R"([{"n":0}])"));
  // Counted over all four opens: only shipped.db led to a copy, so mine.db was not even looked up
  // as a source.
  EXPECT_EQ(log.count("Found prepopulated DB: "), 1);
}

// A close must release the file and forget the name, so a later statement or second close is
// refused. Reopening finds the row again, since closing leaves the data on disk.
TEST(SQLitePluginClose, AnswersAndReopening) {
  DatabaseHost host;
  EXPECT_EQ(host.call("close", json::object()).message,
            "INTERNAL PLUGIN ERROR: You must specify database path");
  EXPECT_EQ(host.call("close", {{"path", "never.db"}}).message,
            "INTERNAL PLUGIN ERROR: Specified db was not open");

  ASSERT_EQ(host.open("r.db").status, OK);
  host.rows("r.db", "CREATE TABLE t(v)");
  host.rows("r.db", "INSERT INTO t VALUES('kept')");
  Answer closed = host.call("close", {{"path", "r.db"}});
  EXPECT_EQ(closed.status, OK);
  EXPECT_EQ(closed.message, "DB closed");
  EXPECT_EQ(openDescriptorsTo(host.documents() / "r.db"), 0);
  EXPECT_EQ(host.run("r.db", "SELECT 1")["error"],
            "INTERNAL PLUGIN ERROR: No such database, you must open it first");
  EXPECT_EQ(host.call("close", {{"path", "r.db"}}).status, Error);

  ASSERT_EQ(host.open("r.db").status, OK);
  EXPECT_EQ(host.rows("r.db", "SELECT v FROM t"), json::parse(R"([{"v":"kept"}])"));
}

// Bad names, an unknown location and an absent file each get their own answer. In the last case
// a.db is open from Documents while the delete names Library, where no such file exists; the
// connection must survive that, as the closing query shows.
TEST(SQLitePluginDelete, Refusals) {
  LogCapture log;
  DatabaseHost host;
  ASSERT_EQ(host.open("a.db").status, OK);
  struct Case {
    json options;
    const char* answer;
  };
  const Case cases[] = {
      {json::object(), "INTERNAL PLUGIN ERROR: You must specify database path"},
      {{{"path", "../Library"}}, "INTERNAL PLUGIN ERROR: You must specify database path"},
      {{{"path", ".."}}, "INTERNAL PLUGIN ERROR: You must specify database path"},
      {{{"path", (host.documents() / "a.db").string()}},
       "INTERNAL PLUGIN ERROR: You must specify database path"},
      {{{"path", "a.db"}, {"dblocation", "cloud"}},
       "INTERNAL PLUGIN ERROR: delete with no valid database path found"},
      {{{"path", "a.db"}, {"dblocation", "libs"}}, "The database does not exist on that path"},
  };
  for (const auto& c : cases) {
    Answer answer = host.call("delete", c.options);
    EXPECT_EQ(answer.status, Error) << c.options.dump();
    EXPECT_EQ(answer.message, c.answer) << c.options.dump();
  }
  EXPECT_EQ(log.count("INTERNAL PLUGIN ERROR (NOT EXPECTED): delete with no valid database path found"), 1);
  EXPECT_TRUE(fs::exists(host.library()));
  EXPECT_TRUE(fs::exists(host.documents() / "a.db"));
  EXPECT_EQ(host.rows("a.db", "SELECT 1 AS one"), json::parse(R"([{"one":1}])"));
}

// The service closes the connection itself, so the page need not do so first. Opening the name
// again creates a new file, and the empty schema shows that table t went with the old one.
TEST(SQLitePluginDelete, OpenDatabaseIsClosedRemovedAndCanBeMadeAgain) {
  DatabaseHost host;
  fs::path file = host.documents() / "gone.db";
  ASSERT_EQ(host.open("gone.db").status, OK);
  host.rows("gone.db", "CREATE TABLE t(v)");
  Answer deleted = host.call("delete", {{"path", "gone.db"}});
  EXPECT_EQ(deleted.status, OK);
  EXPECT_EQ(deleted.message, "DB deleted");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(openDescriptorsTo(file), 0) << "the connection outlived its file";
  json entry = host.run("gone.db", "SELECT 1");
  EXPECT_EQ(entry["type"], "error");
  EXPECT_EQ(entry["error"], "INTERNAL PLUGIN ERROR: No such database, you must open it first");

  ASSERT_EQ(host.open("gone.db").status, OK);
  EXPECT_EQ(host.rows("gone.db", "SELECT count(*) AS n FROM sqlite_master"),
            json::parse(R"([{"n":0}])"));
}

// The connection is to the file in Documents, but the delete names Library. Because a connection
// is found by name alone, a successful delete closes it too, though its own file stays.
TEST(SQLitePluginDelete, OtherLocationsFileGoesAndTheNameIsDropped) {
  DatabaseHost host;
  ASSERT_EQ(host.open("two.db").status, OK);
  makeDatabase(host.library() / "two.db", "libs");
  EXPECT_EQ(host.call("delete", {{"path", "two.db"}, {"dblocation", "libs"}}).status, OK);
  EXPECT_FALSE(fs::exists(host.library() / "two.db"));
  EXPECT_TRUE(fs::exists(host.documents() / "two.db"));
  expectNotOpen(host, "two.db");
  EXPECT_EQ(openDescriptorsTo(host.documents() / "two.db"), 0);
}

// A folder with something in it stands where the file would be, so removal fails. The open
// connection under the same name, to the file in Library, must outlive the failure: the name is
// dropped only when a delete succeeds.
TEST(SQLitePluginDelete, AFileThatCannotBeRemovedAnswersWhyAndKeepsTheDatabase) {
  DatabaseHost host;
  ASSERT_EQ(host.open("kept.db", "libs").status, OK);
  fs::create_directories(host.documents() / "kept.db");
  std::ofstream(host.documents() / "kept.db" / "inside") << "x";
  Answer answer = host.call("delete", {{"path", "kept.db"}});
  EXPECT_EQ(answer.status, Error);
  EXPECT_EQ(answer.message, "Unable to delete DB: Directory not empty");
  EXPECT_TRUE(fs::exists(host.documents() / "kept.db" / "inside"));
  EXPECT_EQ(host.rows("kept.db", "SELECT 1 AS one"), json::parse(R"([{"one":1}])"));
}

// The answer is text even for a number, so 12 comes back as "12"; a missing value is answered with
// null.
TEST(SQLitePluginEcho, AnswersTheValue) {
  DatabaseHost host;
  Answer answer = host.call("echoStringValue", {{"value", "hello \"page\""}});
  EXPECT_EQ(answer.status, OK);
  EXPECT_EQ(answer.message, "hello \"page\"");
  EXPECT_EQ(host.call("echoStringValue", {{"value", 12}}).message, "12");
  EXPECT_EQ(host.call("echoStringValue", json::object()).message, nullptr);
}

// Builds JSON text of lists within lists: nested(3) is [[[]]].
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The service writes lists and objects as text, echoed or bound, recursing once per level, on
// the main thread and on the background queue. Deeper than the bridge's limit, the page's call
// never reaches it; at the limit, the command array and its arguments included, it runs.
TEST(SQLitePluginNesting, TheServiceWritesValuesAsDeepAsTheBridgeTakes) {
  LogCapture log;
  SimHost host({.features = {{"SQLitePlugin", "SQLitePlugin"}},
                .config = "<preference name='TavolinWebViewEngine' value='TVLWebViewEngine'/>"});
  // Posts the raw text so that the bridge has to parse it, as it does for a page, and the depth
  // limit is met on the real path.
  auto post = [&](const std::string& text) {
    host.sim->webView()->postScriptMessage("tavolin", text);
    host.settle();
  };
  auto echo = [&](const std::string& callbackId, std::size_t levels) {
    post(R"([")" + callbackId + R"(","SQLitePlugin","echoStringValue",[{"value":)" +
         nested(levels) + "}]]");
  };
  auto select = [&](const std::string& callbackId, std::size_t levels) {
    post(R"([")" + callbackId +
         R"(","SQLitePlugin","backgroundExecuteSqlBatch",[{"dbargs":{"dbname":"deep.db"},)"
         R"("executes":[{"sql":"SELECT ? AS v","params":[)" + nested(levels) + "]}]}]]");
  };
  host.call("open", "SQLitePlugin", "open", json::array({{{"name", "deep.db"}}}));
  echo("echoDeep", 100000);
  select("selectDeep", 100000);
  // The command array, its arguments and the object holding the value add 3 levels, so 509 makes
  // exactly 512.
  echo("echo", 509);
  // Here 6 levels surround the value: the command array, the arguments, their object, the executes
  // list, its entry and the params list. 506 and 6 make 512.
  select("select", 506);
  for (const char* refused : {"echoDeep", "selectDeep"}) {
    auto answers = host.answersFor(refused);
    ASSERT_EQ(answers.size(), 1u) << refused;
    EXPECT_EQ(answers[0].status, int(Error));
    EXPECT_EQ(answers[0].message, "nested more than 512 levels deep");
  }
  ASSERT_EQ(host.answersFor("echo").size(), 1u);
  EXPECT_EQ(host.answersFor("echo")[0].message, nested(509));
  ASSERT_EQ(host.answersFor("select").size(), 1u);
  EXPECT_EQ(host.answersFor("select")[0].message[0]["result"]["rows"][0]["v"], nested(506));
}

// No close call is sent; releasing the service alone must free both files, wherever they are.
TEST(SQLitePluginTeardown, ReleasingTheServiceClosesItsConnections) {
  DatabaseHost host;
  ASSERT_EQ(host.open("x.db").status, OK);
  ASSERT_EQ(host.open("y.db", "nosync").status, OK);
  EXPECT_EQ(openDescriptorsTo(host.documents() / "x.db"), 1);
  host.releaseService();
  EXPECT_EQ(openDescriptorsTo(host.documents() / "x.db"), 0);
  EXPECT_EQ(openDescriptorsTo(host.library() / "LocalDatabase" / "y.db"), 0);
}

}  // namespace
}  // namespace tvl::test
