// Measures the database service against its peers on one database file:
//   tavolin_bench_database select <folder> [answer.js]    the 100,000-row SELECT through the service
//   tavolin_bench_database insert <folder>   10,000 INSERTs in one batch, and the same INSERTs
//                                            in a plain C++ loop, in alternate runs
// <folder> holds bench.db. Each prints the best time of its runs in seconds; select also
// prints the peak memory the first run added and the size of the result script.
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/AppFolders.h"
#include "platform/MessageText.h"
#include "runtime/CommandDecoding.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLInvokedUrlCommand.h"
#include "runtime/TVLViewController.h"
#include "support/SimHost.h"

namespace tvl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kInserts = 10000;
const char* const kSelect = "SELECT id, name, price, qty, note FROM items";
const char* const kInsert = "INSERT INTO inserted(id, name, price, qty, note) VALUES(?, ?, ?, ?, ?)";

class BenchFolders : public AppFolders {
 public:
  explicit BenchFolders(fs::path folder) : folder_(std::move(folder)) {}
  fs::path documentsFolder() override { return folder_; }
  fs::path libraryFolder() override { return made(folder_ / "library"); }
  fs::path temporaryFolder() override { return made(folder_ / "tmp"); }

 private:
  static fs::path made(fs::path path) {
    fs::create_directories(path);
    return path;
  }
  fs::path folder_;
};

long statusField(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return 0;
}

// The service on the sim host, over the folder of the database file; the page's document is
// ready and finishes every script at once, so that only the service's own work is timed.
class BenchHost {
 public:
  explicit BenchHost(const fs::path& folder)
      : host_({.features = {{"SQLitePlugin", "SQLitePlugin"}},
               .configure =
                   [folder](SimPlatform& sim) {
                     sim.platform.appFolders = std::make_shared<BenchFolders>(folder);
                   },
               .parseDocument = true,
               .finishScripts = true}) {}

  // Sends the command as the page would and waits for its answer; the answer's script stays
  // held until the next call.
  double send(const std::string& action, json options) {
    auto& evaluations = host_.webView()->evaluations;
    evaluations.clear();
    evaluations.shrink_to_fit();
    MessageText text(
        json::array({"cb1", "SQLitePlugin", action, json::array({std::move(options)})}).dump());
    auto start = Clock::now();
    // Read by the bridge's decoder, as the page's text is.
    std::vector<TVLCommandRefusal> refusals;
    if (auto command = decodeCommand(text, refusals))
      host_.controller->commandQueue()->execute(*command);
    host_.settle();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  double batch(const json& executes) {
    return send("backgroundExecuteSqlBatch", {{"dbargs", {{"dbname", "bench.db"}}}, {"executes", executes}});
  }
  const std::string& script() const {
    static const std::string none;
    const auto& evaluations = host_.webView()->evaluations;
    return evaluations.empty() ? none : evaluations.back().script;
  }

 private:
  test::SimHost host_;
};

json insertParams(int i) {
  return json::array({i, "name " + std::to_string(i), i * 0.25, i % 97, "a note for row " + std::to_string(i)});
}

int benchSelect(const fs::path& folder, const char* answerFile) {
  BenchHost host(folder);
  host.send("open", {{"name", "bench.db"}});
  json executes = json::array({{{"sql", kSelect}}});
  malloc_trim(0);
  // Peak resident memory is reset, so the first run's high-water mark is its own.
  std::ofstream("/proc/self/clear_refs") << "5";
  long before = statusField("VmRSS:");
  double best = host.batch(executes);
  long peak = statusField("VmHWM:");
  std::size_t size = host.script().size();
  if (answerFile) std::ofstream(answerFile, std::ios::binary) << host.script();
  for (int run = 1; run < kRuns; ++run) best = std::min(best, host.batch(executes));
  std::printf("seconds %.6f\npeak_extra_kib %ld\nscript_kib %zu\n", best, peak - before, size / 1024);
  return 0;
}

constexpr char kCreateInserted[] =
    "DROP TABLE IF EXISTS inserted;"
    "CREATE TABLE inserted(id INTEGER, name TEXT, price REAL, qty INTEGER, note TEXT)";

// The same statements, each prepared, bound, stepped and finalized, on a connection set up
// as the service sets up its own.
class PlainLoop {
 public:
  explicit PlainLoop(const fs::path& file) {
    sqlite3_open_v2(file.c_str(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous = 3; PRAGMA temp_store = 2;", nullptr, nullptr, nullptr);
    for (int i = 0; i < kInserts; ++i) params_.push_back(insertParams(i));
  }
  ~PlainLoop() { sqlite3_close(db_); }

  double run() {
    sqlite3_exec(db_, kCreateInserted, nullptr, nullptr, nullptr);
    auto start = Clock::now();
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& p : params_) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db_, kInsert, -1, &statement, nullptr);
      sqlite3_bind_int64(statement, 1, p[0].get<std::int64_t>());
      const auto& name = p[1].get_ref<const std::string&>();
      sqlite3_bind_text(statement, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(statement, 3, p[2].get<double>());
      sqlite3_bind_int64(statement, 4, p[3].get<std::int64_t>());
      const auto& note = p[4].get_ref<const std::string&>();
      sqlite3_bind_text(statement, 5, note.data(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
      sqlite3_step(statement);
      sqlite3_finalize(statement);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<json> params_;
};

// Alternate runs, so that a busy machine slows both sides alike.
int benchInsert(const fs::path& folder) {
  BenchHost host(folder);
  host.send("open", {{"name", "bench.db"}});
  json executes = json::array({{{"sql", "BEGIN"}}});
  for (int i = 0; i < kInserts; ++i) executes.push_back({{"sql", kInsert}, {"params", insertParams(i)}});
  executes.push_back({{"sql", "COMMIT"}});
  json reset = json::array({{{"sql", "DROP TABLE IF EXISTS inserted"}},
                            {{"sql", "CREATE TABLE inserted(id INTEGER, name TEXT, price REAL, qty INTEGER, note TEXT)"}}});
  PlainLoop plain(folder / "bench.db");
  double service = 1e9;
  double loop = 1e9;
  for (int run = 0; run < 2 * kRuns; ++run) {
    host.batch(reset);
    service = std::min(service, host.batch(executes));
    if (host.script().find("\"error\"") != std::string::npos) {
      std::fprintf(stderr, "the batch failed\n");
      return 1;
    }
    loop = std::min(loop, plain.run());
  }
  std::printf("seconds %.6f\nplain_seconds %.6f\n", service, loop);
  return 0;
}

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s select|insert <folder> [answer.js]\n", argv[0]);
    return 2;
  }
  std::string mode = argv[1];
  std::filesystem::path folder = argv[2];
  if (mode == "select") return tvl::benchSelect(folder, argc > 3 ? argv[3] : nullptr);
  if (mode == "insert") return tvl::benchInsert(folder);
  return 2;
}
