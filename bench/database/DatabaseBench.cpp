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
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "GLibRunLoop.h"
#include "platform/AppFolders.h"
#include "platform/NotificationCenter.h"
#include "plugins/database/SQLitePlugin.h"
#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"
#include "ThreadPoolQueue.h"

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

// Formats each answer into the script the page would evaluate, and hands it to the waiter.
class BenchDelegate : public TVLCommandDelegate {
 public:
  explicit BenchDelegate(std::shared_ptr<BackgroundQueue> queue) : queue_(std::move(queue)) {}

  std::optional<std::string> pathForResource(const std::string&) override { return std::nullopt; }
  std::shared_ptr<TVLPlugin> getCommandInstance(const std::string&) override { return nullptr; }
  void sendPluginResult(TVLPluginResult result,
                        const std::optional<std::string>& callbackId) override {
    std::string script = TVLCommandDelegateImpl::resultScript(*callbackId, std::move(result)).text();
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
    status_ = result.status();
    done_ = true;
    changed_.notify_all();
  }
  void evalJs(const std::string&) override {}
  void evalJs(const std::string&, bool) override {}
  void runInBackground(std::function<void()> work) override { queue_->submit(std::move(work)); }
  const TVLSettings& settings() const override { return settings_; }
  UrlTransformer urlTransformer() const override { return {}; }
  void setUrlTransformer(UrlTransformer) override {}

  // Sends the command and waits for its script; the script stays held until the next call.
  double timed(SQLitePlugin& plugin, const std::string& action, const TVLInvokedUrlCommand& command) {
    {
      std::lock_guard lock(mutex_);
      script_.clear();
      script_.shrink_to_fit();
      done_ = false;
    }
    auto start = Clock::now();
    plugin.performAction(action + ":", command);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  const std::string& script() const { return script_; }
  unsigned status() const { return status_; }

 private:
  std::shared_ptr<BackgroundQueue> queue_;
  TVLSettings settings_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string script_;
  unsigned status_ = 0;
  bool done_ = false;
};

long statusField(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return 0;
}

// The service in a host of its own, over the folder of the database file.
class BenchHost {
 public:
  explicit BenchHost(const fs::path& folder) {
    platform_.runLoop = std::make_shared<GLibRunLoop>();
    platform_.backgroundQueue = std::make_shared<ThreadPoolQueue>();
    platform_.notificationCenter = std::make_shared<NotificationCenter>();
    platform_.appFolders = std::make_shared<BenchFolders>(folder);
    controller_ = std::make_unique<TVLViewController>(platform_);
    delegate_ = std::make_shared<BenchDelegate>(platform_.backgroundQueue);
    plugin_ = std::static_pointer_cast<SQLitePlugin>(TVLPluginClasses::create("SQLitePlugin"));
    plugin_->setViewController(controller_.get());
    plugin_->setCommandDelegate(delegate_);
    plugin_->pluginInitialize();
  }

  double send(const std::string& action, json options) {
    TVLInvokedUrlCommand command(json::array({std::move(options)}), "cb1", "SQLitePlugin", action);
    return delegate_->timed(*plugin_, action, command);
  }
  double batch(const json& executes) {
    return send("backgroundExecuteSqlBatch", {{"dbargs", {{"dbname", "bench.db"}}}, {"executes", executes}});
  }
  BenchDelegate& delegate() { return *delegate_; }

 private:
  Platform platform_;
  std::unique_ptr<TVLViewController> controller_;
  std::shared_ptr<BenchDelegate> delegate_;
  std::shared_ptr<SQLitePlugin> plugin_;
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
  std::size_t size = host.delegate().script().size();
  if (answerFile) std::ofstream(answerFile, std::ios::binary) << host.delegate().script();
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
    if (host.delegate().script().find("\"error\"") != std::string::npos) {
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
