#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/database/CustomOrvelThreadSafeMutableDictionary.h"
#include "plugins/database/SQLiteAttachGuard.h"
#include "plugins/database/SQLiteBatchOrder.h"
#include "plugins/database/SQLiteRowParts.h"
#include "plugins/database/SQLiteStatementCache.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLPluginResult.h"

namespace tvl {

// SQLite databases kept by name in the application's folders, for the page. Actions arrive on
// the main thread; open, close, delete and batches run on the shared background queue, the
// batches of one database in the order they came.
class SQLitePlugin : public TVLPlugin {
 public:
  // A connection is shared by whoever uses it: a close while a statement of another thread
  // runs only drops the registry's reference, and the last user closes it.
  using Connection = std::shared_ptr<sqlite3>;
  using Registry = CustomOrvelThreadSafeMutableDictionary<std::string, Connection>;

  SQLitePlugin();
  ~SQLitePlugin() override;

  void pluginInitialize() override;
  // A new page starts: the databases open now are the earlier page's, which the new one may
  // take over by opening them again.
  void onReset() override;

  void open(const TVLInvokedUrlCommand& command);
  void close(const TVLInvokedUrlCommand& command);
  // The page's "delete" action (a reserved word here).
  void deleteDatabase(const TVLInvokedUrlCommand& command);
  void echoStringValue(const TVLInvokedUrlCommand& command);
  void backgroundExecuteSqlBatch(const TVLInvokedUrlCommand& command);
  void executeSql(const TVLInvokedUrlCommand& command);

  // The bodies of the background actions; each answers through `delegate`.
  void openNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate);
  void closeNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate);
  void deleteNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate);
  void executeSqlBatchNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate);

  // Runs one statement: OK with its result, or Error with a string or an error object.
  TVLPluginResult executeSqlWithDict(const TVLArgument& request, const TVLArgument& dbargs);
  static int bindStatement(sqlite3_stmt* statement, const TVLArgument& arg, int index);
  static json captureSQLiteErrorFromDb(sqlite3* db);
  static int mapSQLiteErrorCode(int code);

  // The file of `name` in the folder of `location`; nothing for an unknown location, and for
  // a name that is missing or would reach outside the folder.
  std::optional<std::filesystem::path> getDBPath(const std::optional<std::string>& name,
                                                 const std::string& location) const;
  void createFromResource(const std::string& name, const std::filesystem::path& path);

 private:
  using Body = void (SQLitePlugin::*)(const TVLInvokedUrlCommand&, TVLCommandDelegate&);

  SQLiteBatchOrder::Work work(const TVLInvokedUrlCommand& command, Body body,
                              std::shared_ptr<TVLCommandDelegate> delegate);
  void inBackground(const TVLInvokedUrlCommand& command, Body body);
  static bool isPlainFileName(const std::string& name);
  static std::optional<std::filesystem::path> noSyncFolder(const std::filesystem::path& library);
  TVLPluginResult openUnderLock(const std::string& name, const std::filesystem::path& path,
                                const TVLArgument& options);
  TVLPluginResult deleteUnderLock(const std::string& name, const std::filesystem::path& path);
  Connection openConnection(const std::filesystem::path& path, std::string& failure) const;
  struct BatchForm {
    SQLiteRowParts* parts = nullptr;  // long row sets go to the page in parts as they are read
    // The entry of a statement that succeeded without rows is two numbers in the answer's
    // list, rowsAffected and insertId (null when there is none), which the page's module makes
    // into the full entry.
    bool rowlessAsNumbers = false;
    // A request without "sql" runs the SQL of the request before it.
    bool sqlRepeats = false;
  };
  struct StatementOutput {
    std::string& out;
    SQLiteRowParts* parts = nullptr;
    // A statement that succeeds without rows writes nothing: the caller writes its entry.
    bool leavesRowless = false;
  };
  struct StatementOutcome {
    unsigned status = TVLResultStatus_Error;
    bool rowless = false;
    sqlite3_int64 rowsAffected = 0;
    std::optional<sqlite3_int64> insertId;
  };

  // Appends the entry of each request of `executes` (a list; any other value has none) to `out`.
  void runBatch(const TVLArgument& executes, const std::optional<std::string>& dbname,
                std::string& out, BatchForm form);
  // Appends the statement's result (OK) or error value (Error) to the output.
  StatementOutcome runStatement(const TVLArgument& request, std::optional<std::string_view> sql,
                                const std::optional<std::string>& dbname,
                                SQLiteStatementCache& statements, StatementOutput output);
  StatementOutcome stepStatement(const Connection& db, std::string_view sql,
                                 const TVLArgument& request, SQLiteStatementCache& statements,
                                 StatementOutput output);
  static bool bindAll(sqlite3_stmt* statement, const TVLArgument& params);
  static bool readRows(sqlite3_stmt* statement, std::string& out, SQLiteRowParts* parts,
                       std::size_t& rowsStart);
  // The result's end after its rows: the rows' count and the last row's id.
  static void writeResultEnd(const StatementOutcome& outcome, std::string& out);

  Registry openDBs_;
  std::shared_ptr<SQLiteBatchOrder> batchOrder_ = std::make_shared<SQLiteBatchOrder>();
  std::map<std::string, std::filesystem::path> appDBPaths_;
  std::filesystem::path wwwFolder_;
  // Shared by the connections, each of which keeps it for as long as it lives.
  std::shared_ptr<const SQLiteAttachGuard> attachGuard_ =
      std::make_shared<const SQLiteAttachGuard>(std::vector<std::filesystem::path>{});
  // Held by an open from its test of the registry to the registration, and by a delete from
  // its removal of the file to its change of the registry.
  std::mutex openLock_;
  // Under `openLock_`: the files of the databases that an earlier page of this run opened and
  // the page shown has not opened again.
  std::map<std::string, std::filesystem::path> keptFromEarlierPage_;
};

}  // namespace tvl
