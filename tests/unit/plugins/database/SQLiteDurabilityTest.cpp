/*
 * Kills a child process with SIGKILL while it is answering batches, then opens the database it
 * left and checks that nothing it had answered is missing. The child reports one batch number per
 * line through a pipe, and the parent collects them as the confirmed set. All rounds use one
 * temporary folder, so later rounds also check what earlier kills left behind.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The child's confirmed batches, read from its output until `deadline` or its end.
void readLines(int fd, std::string& pending, std::set<int>& confirmed, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    // The milliseconds left are truncated, so one is added to keep the last fraction from spinning
    // on a zero timeout. A timeout or an interrupted poll only leads back to the deadline test.
    if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(n));
    // A read may end inside a line: "12\n1" confirms 12 and leaves "1" in `pending` for the next
    // read or the next call.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      confirmed.insert(std::stoi(pending.substr(0, end)));
  }
}

std::string scalar(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string text = "<none>";
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
    text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return text;
}

// A service killed at a random point keeps every batch it had answered, and the file stays
// whole.
TEST(SQLiteDurability, AnsweredBatchesSurviveAKill) {
  std::string pattern = (fs::temp_directory_path() / "tavolin-durable-XXXXXX").string();
  fs::path root = mkdtemp(pattern.data());
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      // Each round numbers from its own million (round 2 starts at 2000001), because rows from
      // earlier rounds are still in the file and a reused number would spoil the count of 20.
      std::string first = std::to_string(round * 1000000 + 1);
      execl(TAVOLIN_DURABILITY_CHILD, TAVOLIN_DURABILITY_CHILD, root.c_str(), first.c_str(),
            nullptr);
      _exit(127);
    }
    // While the parent held a write end, the pipe would never report its end, and the last
    // readLines would wait out its five seconds.
    close(pipeFds[1]);
    std::set<int> confirmed;
    std::string pending;
    // Wait for the first answer (bounded), then let it run a random while and kill it.
    auto start = Clock::now();
    while (confirmed.empty() && Clock::now() - start < std::chrono::seconds(10))
      readLines(pipeFds[0], pending, confirmed, Clock::now() + std::chrono::milliseconds(50));
    readLines(pipeFds[0], pending, confirmed,
              Clock::now() + std::chrono::milliseconds(random() % 300));
    kill(child, SIGKILL);
    // Answers written before the kill may still sit in the pipe, and they count as confirmed too.
    readLines(pipeFds[0], pending, confirmed, Clock::now() + std::chrono::seconds(5));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
    ASSERT_FALSE(confirmed.empty());

    fs::path file = root / "data" / "org.tavolin.test" / "Documents" / "durable.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
    // A batch that was stored but not yet answered may be present, but only with all its 20 rows.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM (SELECT batch FROM t GROUP BY batch "
                         "HAVING count(*) != 20)"),
              "0");
    for (int batch : confirmed) {
      std::string sql = "SELECT count(*) FROM t WHERE batch = " + std::to_string(batch);
      EXPECT_EQ(scalar(db, sql.c_str()), "20") << "batch " << batch << " was answered";
    }
    sqlite3_close(db);
  }
  std::error_code error;
  fs::remove_all(root, error);
}

}  // namespace
