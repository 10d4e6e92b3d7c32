#include "plugins/database/SQLitePlugin.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Descriptors.h"
#include "plugins/database/SQLiteFunctions.h"
#include "plugins/database/SQLiteJSONWriter.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(SQLitePlugin)

namespace fs = std::filesystem;

namespace {

std::optional<std::string> stringMember(const TVLArgument& object, const char* key) {
  auto text = object.member(key).string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

// A location key that is present but not a string names no location.
std::string locationOption(const TVLArgument& options) {
  if (!options.contains("dblocation")) return "docs";
  return stringMember(options, "dblocation").value_or("");
}

// The options object; a null view for any other first argument (bytes included).
TVLArgument optionsOf(const TVLInvokedUrlCommand& command) {
  return command.argumentAtIndex(0, {}, TVLArgumentKind::Object);
}

// Never throws: bytes that are not UTF-8 (an engine message quoting a blob) are replaced.
std::string encodeSafely(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TVLPluginResult stringResult(unsigned status, std::string message) {
  return TVLPluginResult::resultWithStatusMessageAsString(status, std::move(message));
}

std::optional<std::string> databaseNameOf(const TVLArgument& options) {
  return stringMember(options.member("dbargs"), "dbname");
}

// A part of a batch the page sent in parts: {"batch": the page's name for it, "index": from 0}.
std::optional<SQLiteBatchOrder::Part> partOf(const TVLArgument& options) {
  auto part = options.member("part");
  auto batch = part.member("batch").string();
  auto index = part.member("index").integer();
  if (!batch || !index || *index < 0) return std::nullopt;
  return SQLiteBatchOrder::Part{std::string(*batch), *index};
}

// Only the host's own page module asks for parts or short entries: a module of its own that a
// site ships may know nothing of them.
bool wants(const TVLArgument& options, const char* form) {
  return options.member(form).boolean() == true;
}

// Holds a shared connection for one statement, so that no other thread's call lands between
// a failing call and the reading of its error, nor between the two change counts.
class ConnectionUse {
 public:
  explicit ConnectionUse(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
  ~ConnectionUse() { sqlite3_mutex_leave(mutex_); }
  ConnectionUse(const ConnectionUse&) = delete;
  ConnectionUse& operator=(const ConnectionUse&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

// The engine's message, and the system's for the call that failed beneath it (a full descriptor
// table, a folder that cannot be written).
std::string failureReason(sqlite3* db) {
  std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  int system = db ? sqlite3_system_errno(db) : 0;
  if (system != 0) reason += fmt::format(" ({})", std::strerror(system));
  return reason;
}

constexpr char kCacheDirTag[] =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This file marks the folder as one that backups leave out.\n"
    "# For information about cache directory tags see https://bford.info/cachedir/\n";

}  // namespace

SQLitePlugin::SQLitePlugin() {
  defineActions<SQLitePlugin>({
      {"open:", &SQLitePlugin::open},
      {"close:", &SQLitePlugin::close},
      {"delete:", &SQLitePlugin::deleteDatabase},
      {"echoStringValue:", &SQLitePlugin::echoStringValue},
      {"backgroundExecuteSqlBatch:", &SQLitePlugin::backgroundExecuteSqlBatch},
      {"executeSql:", &SQLitePlugin::executeSql},
  });
}

// Dropping the registry's references closes every connection that no statement still uses.
SQLitePlugin::~SQLitePlugin() { openDBs_.removeAllObjects(); }

void SQLitePlugin::pluginInitialize() {
  const Platform& platform = this->platform();
  if (platform.bundle) wwwFolder_ = platform.bundle->bundlePath() / "www";
  if (!platform.appFolders) return;
  appDBPaths_["docs"] = platform.appFolders->documentsFolder();
  fs::path library = platform.appFolders->libraryFolder();
  appDBPaths_["libs"] = library;
  if (auto folder = noSyncFolder(library)) appDBPaths_["nosync"] = *folder;
  std::vector<fs::path> folders;
  for (const auto& [location, folder] : appDBPaths_) folders.push_back(folder);
  attachGuard_ = std::make_shared<const SQLiteAttachGuard>(folders);
}

void SQLitePlugin::onReset() {
  std::lock_guard lock(openLock_);
  keptFromEarlierPage_.clear();
  for (const auto& [name, db] : openDBs_.snapshot()) {
    if (const char* file = sqlite3_db_filename(db.get(), "main")) keptFromEarlierPage_[name] = file;
  }
}

std::optional<fs::path> SQLitePlugin::noSyncFolder(const fs::path& library) {
  fs::path folder = library / "LocalDatabase";
  std::error_code error;
  if (!fs::exists(folder, error) && !fs::create_directory(folder, error)) {
    TVLLog("INTERNAL PLUGIN ERROR: could not create no cloud sync directory at path: {}",
           folder.string());
    return std::nullopt;
  }
  // Backup tools that honour cache directory tags leave a tagged folder out.
  std::FILE* tag = std::fopen((folder / "CACHEDIR.TAG").c_str(), "wb");
  bool written = tag && std::fputs(kCacheDirTag, tag) >= 0;
  int reason = errno;
  if (tag && std::fclose(tag) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (!written) {
    TVLLog("INTERNAL PLUGIN ERROR: error setting nobackup flag in LocalDatabase directory: {}",
           std::strerror(reason));
    return std::nullopt;
  }
  return folder;
}

bool SQLitePlugin::isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

std::optional<fs::path> SQLitePlugin::getDBPath(const std::optional<std::string>& name,
                                                const std::string& location) const {
  if (!name || !isPlainFileName(*name)) return std::nullopt;
  auto folder = appDBPaths_.find(location);
  if (folder == appDBPaths_.end()) return std::nullopt;
  return folder->second / *name;
}

SQLiteBatchOrder::Work SQLitePlugin::work(const TVLInvokedUrlCommand& command, Body body,
                                          std::shared_ptr<TVLCommandDelegate> delegate) {
  auto self = std::static_pointer_cast<SQLitePlugin>(shared_from_this());
  return [self, delegate, command, body] {
    try {
      (self.get()->*body)(command, *delegate);
    } catch (const std::exception& e) {
      // Only running out of memory gets here; the page still gets its one answer.
      delegate->sendPluginResult(
          stringResult(TVLResultStatus_Error, fmt::format("INTERNAL PLUGIN ERROR: {}", e.what())),
          command.callbackId());
    }
  };
}

void SQLitePlugin::inBackground(const TVLInvokedUrlCommand& command, Body body) {
  if (auto delegate = commandDelegate()) delegate->runInBackground(work(command, body, delegate));
}

void SQLitePlugin::open(const TVLInvokedUrlCommand& command) {
  inBackground(command, &SQLitePlugin::openNow);
}

void SQLitePlugin::close(const TVLInvokedUrlCommand& command) {
  inBackground(command, &SQLitePlugin::closeNow);
}

void SQLitePlugin::deleteDatabase(const TVLInvokedUrlCommand& command) {
  inBackground(command, &SQLitePlugin::deleteNow);
}

void SQLitePlugin::backgroundExecuteSqlBatch(const TVLInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto options = optionsOf(command);
  auto submit = [delegate](SQLiteBatchOrder::Work next) {
    delegate->runInBackground(std::move(next));
  };
  if (!batchOrder_->add(databaseNameOf(options).value_or(""), partOf(options),
                        work(command, &SQLitePlugin::executeSqlBatchNow, delegate), submit)) {
    delegate->sendPluginResult(
        stringResult(TVLResultStatus_Error,
                     "INTERNAL PLUGIN ERROR: a part of the batch came without the one before it"),
        command.callbackId());
  }
}

void SQLitePlugin::echoStringValue(const TVLInvokedUrlCommand& command) {
  auto value = optionsOf(command).member("value");
  if (value.isNull()) return sendPluginResult(TVLPluginResult::resultWithStatus(TVLResultStatus_OK),
                                              command.callbackId());
  auto held = value.string();
  std::string text = held ? std::string(*held) : encodeSafely(value.value());
  sendPluginResult(stringResult(TVLResultStatus_OK, std::move(text)), command.callbackId());
}

void SQLitePlugin::openNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate) {
  auto options = optionsOf(command);
  auto name = stringMember(options, "name");
  auto path = getDBPath(name, locationOption(options));
  TVLPluginResult result;
  if (sqlite3_threadsafe() == 0) {
    TVLLog("INTERNAL PLUGIN ERROR: sqlite3_threadsafe() returns false value");
    result = stringResult(TVLResultStatus_Error,
                          "INTERNAL PLUGIN ERROR: sqlite3_threadsafe() returns false value");
  } else if (!path) {
    TVLLog("INTERNAL PLUGIN ERROR (NOT EXPECTED): open with database name missing");
    result = stringResult(TVLResultStatus_Error,
                          "INTERNAL PLUGIN ERROR: open with database name missing");
  } else {
    result = openUnderLock(*name, *path, options);
  }
  delegate.sendPluginResult(result, command.callbackId());
}

TVLPluginResult SQLitePlugin::openUnderLock(const std::string& name, const fs::path& path,
                                            const TVLArgument& options) {
  // The already-open test is made under the lock too: two opens of one name sent together
  // would otherwise both pass it and both register a connection.
  std::lock_guard lock(openLock_);
  if (openDBs_.objectForKey(name)) {
    // A reloaded page opening its database again is expected; the page module reads the same
    // answer as the page taking the open connection over.
    auto kept = keptFromEarlierPage_.find(name);
    std::error_code error;
    if (kept != keptFromEarlierPage_.end() && fs::equivalent(kept->second, path, error)) {
      keptFromEarlierPage_.erase(kept);
      TVLLogVerbose("The page takes over database {} ({}), open since an earlier page", name,
                    path.string());
    } else {
      TVLLog("INTERNAL PLUGIN ERROR: database already open for db name: {} (db file name: {})",
             path.string(), name);
    }
    return stringResult(TVLResultStatus_Error, "INTERNAL PLUGIN ERROR: database already open");
  }
  std::error_code error;
  if (!fs::exists(path, error) && options.contains("createFromResource"))
    createFromResource(name, path);
  std::string failure;
  Connection db = openConnection(path, failure);
  if (!db) return stringResult(TVLResultStatus_Error, failure);
  openDBs_.setObject(std::move(db), name);
  // Closed since and opened by this page: a second open is this page's own clash.
  keptFromEarlierPage_.erase(name);
  return stringResult(TVLResultStatus_OK, "Database opened");
}

SQLitePlugin::Connection SQLitePlugin::openConnection(const fs::path& path,
                                                      std::string& failure) const {
  // A connection takes a descriptor, and its journal another while it writes: the last ones
  // belong to the web engine, whose connection to the page is lost without them.
  if (!descriptorsToSpare()) {
    failure = "Unable to open DB: too many open files (the host keeps the last " +
              std::to_string(kSpareDescriptors) + " descriptors for the web view)";
    return nullptr;
  }
  sqlite3* raw = nullptr;
  int opened = sqlite3_open_v2(path.c_str(), &raw,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                               nullptr);
  // A connection that fails below is closed when `db` goes.
  Connection db(raw, [guard = attachGuard_](sqlite3* connection) { sqlite3_close(connection); });
  if (opened != SQLITE_OK) {
    failure = "Unable to open DB: " + failureReason(raw);
    return nullptr;
  }
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  attachGuard_->install(raw);
  // The system library's defaults differ from the build the service promises: commits are
  // synced with the journal's folder too (EXTRA), and temporary tables stay in memory.
  sqlite3_exec(raw, "PRAGMA synchronous = 3; PRAGMA temp_store = 2;", nullptr, nullptr, nullptr);
  std::string error;
  SQLiteFunctions::registerRegexp(raw, error);
  SQLiteFunctions::registerBase64(raw);
  if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    failure = "Unable to open DB with key: " + failureReason(raw);
    return nullptr;
  }
  return db;
}

void SQLitePlugin::createFromResource(const std::string& name, const fs::path& path) {
  if (wwwFolder_.empty()) return;
  fs::path source = wwwFolder_ / name;
  std::error_code error;
  if (!fs::exists(source, error)) return;
  TVLLog("Found prepopulated DB: {}", source.string());
  if (fs::copy_file(source, path, error)) {
    TVLLog("Copied pre-populated DB content to: {}", path.string());
  } else {
    TVLLog("Unable to copy pre-populated DB file: {}", error.message());
  }
}

void SQLitePlugin::closeNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate) {
  auto name = stringMember(optionsOf(command), "path");
  TVLPluginResult result;
  if (!name) {
    result = stringResult(TVLResultStatus_Error,
                          "INTERNAL PLUGIN ERROR: You must specify database path");
  } else if (!openDBs_.takeObjectForKey(*name)) {
    result = stringResult(TVLResultStatus_Error, "INTERNAL PLUGIN ERROR: Specified db was not open");
  } else {
    result = stringResult(TVLResultStatus_OK, "DB closed");
  }
  delegate.sendPluginResult(result, command.callbackId());
}

void SQLitePlugin::deleteNow(const TVLInvokedUrlCommand& command, TVLCommandDelegate& delegate) {
  auto options = optionsOf(command);
  auto name = stringMember(options, "path");
  TVLPluginResult result;
  if (!name || !isPlainFileName(*name)) {
    result = stringResult(TVLResultStatus_Error,
                          "INTERNAL PLUGIN ERROR: You must specify database path");
  } else if (auto path = getDBPath(name, locationOption(options)); !path) {
    TVLLog("INTERNAL PLUGIN ERROR (NOT EXPECTED): delete with no valid database path found");
    result = stringResult(TVLResultStatus_Error,
                          "INTERNAL PLUGIN ERROR: delete with no valid database path found");
  } else {
    result = deleteUnderLock(*name, *path);
  }
  delegate.sendPluginResult(result, command.callbackId());
}

TVLPluginResult SQLitePlugin::deleteUnderLock(const std::string& name, const fs::path& path) {
  // An open of the name sent together would otherwise register a connection on the file
  // between the test and the removal, and that connection could no longer write.
  std::lock_guard lock(openLock_);
  std::error_code error;
  if (!fs::remove(path, error)) {
    if (!error) return stringResult(TVLResultStatus_Error, "The database does not exist on that path");
    return stringResult(TVLResultStatus_Error,
                        fmt::format("Unable to delete DB: {}", error.message()));
  }
  // Only a removed file drops the name: after a failed delete the database stays usable.
  openDBs_.removeObjectForKey(name);
  return stringResult(TVLResultStatus_OK, "DB deleted");
}

void SQLitePlugin::executeSqlBatchNow(const TVLInvokedUrlCommand& command,
                                      TVLCommandDelegate& delegate) {
  // The answer is written as JSON text while the rows are read; key order carries no meaning.
  std::string out = "[";
  SQLiteRowParts parts([&](std::string part) {
    auto result = TVLPluginResult::resultWithStatusMessageAsJSONText(TVLResultStatus_OK, std::move(part));
    result.setKeepCallbackAsBool(true);
    delegate.sendPluginResult(std::move(result), command.callbackId());
  });
  auto options = optionsOf(command);
  runBatch(options.member("executes"), databaseNameOf(options), out,
           {wants(options, "inParts") ? &parts : nullptr, wants(options, "rowlessAsNumbers"),
            wants(options, "sqlRepeats")});
  out += ']';
  delegate.sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsJSONText(TVLResultStatus_OK, std::move(out)),
      command.callbackId());
}

void SQLitePlugin::runBatch(const TVLArgument& executes, const std::optional<std::string>& dbname,
                            std::string& out, BatchForm form) {
  SQLiteStatementCache statements;
  std::size_t index = 0;
  std::optional<std::string_view> previousSql;
  for (const TVLArgument& request : executes) {
    bool repeats = form.sqlRepeats && request.isObject() && !request.contains("sql");
    auto sql = repeats ? previousSql : request.member("sql").string();
    previousSql = sql;
    if (index > 0) out += ',';
    if (form.parts) form.parts->beginStatement(index);
    ++index;
    const std::size_t entry = out.size();
    out += "{\"result\":";
    const std::size_t start = out.size();
    auto outcome = runStatement(request, sql, dbname, statements,
                                {out, form.parts, form.rowlessAsNumbers});
    if (outcome.status == TVLResultStatus_Error) {
      std::string error = out.substr(start);
      out += ",\"error\":";
      out += error;
      out += ",\"type\":\"error\"}";
    } else if (form.rowlessAsNumbers && outcome.rowless) {
      out.resize(entry);
      SQLiteJSONWriter writer(out);
      writer.integer(outcome.rowsAffected);
      writer.raw(",");
      if (outcome.insertId)
        writer.integer(*outcome.insertId);
      else
        writer.null();
    } else {
      out += ",\"type\":\"success\"}";
    }
  }
}

void SQLitePlugin::executeSql(const TVLInvokedUrlCommand& command) {
  auto options = optionsOf(command);
  sendPluginResult(executeSqlWithDict(options.member("ex"), options.member("dbargs")),
                   command.callbackId());
}

TVLPluginResult SQLitePlugin::executeSqlWithDict(const TVLArgument& request,
                                                 const TVLArgument& dbargs) {
  std::string out;
  SQLiteStatementCache statements;
  auto outcome = runStatement(request, request.member("sql").string(), stringMember(dbargs, "dbname"),
                              statements, {out});
  return TVLPluginResult::resultWithStatusMessageAsJSONText(outcome.status, std::move(out));
}

SQLitePlugin::StatementOutcome SQLitePlugin::runStatement(const TVLArgument& request,
                                                          std::optional<std::string_view> sql,
                                                          const std::optional<std::string>& dbname,
                                                          SQLiteStatementCache& statements,
                                                          StatementOutput output) {
  auto fail = [&](const char* text) {
    output.out += encodeSafely(text);
    return StatementOutcome{};
  };
  if (!dbname) return fail("INTERNAL PLUGIN ERROR: You must specify database path");
  // Looked up at every statement, so that a close in the middle of a batch fails the rest.
  std::optional<Connection> db = openDBs_.objectForKey(*dbname);
  if (!db) return fail("INTERNAL PLUGIN ERROR: No such database, you must open it first");
  if (!sql) return fail("INTERNAL PLUGIN ERROR: You must specify a sql query to execute");
  return stepStatement(*db, *sql, request, statements, output);
}

SQLitePlugin::StatementOutcome SQLitePlugin::stepStatement(const Connection& connection,
                                                           std::string_view sql,
                                                           const TVLArgument& request,
                                                           SQLiteStatementCache& statements,
                                                           StatementOutput output) {
  sqlite3* db = connection.get();
  std::string& out = output.out;
  ConnectionUse use(db);
  const sqlite3_int64 before = sqlite3_total_changes64(db);
  const std::size_t mark = out.size();
  // Nothing for an empty text or one that holds only a comment.
  sqlite3_stmt* statement = statements.prepare(connection, sql);
  bool ok = statement != nullptr && bindAll(statement, request.member("params"));
  StatementOutcome outcome;
  if (ok) {
    std::size_t rowsStart = std::string::npos;
    ok = readRows(statement, out, output.parts, rowsStart);
    outcome.rowless = rowsStart == std::string::npos;
  }
  if (ok) {
    outcome.rowsAffected = sqlite3_total_changes64(db) - before;
    const sqlite3_int64 rowId = sqlite3_last_insert_rowid(db);
    if (outcome.rowsAffected > 0 && rowId != 0) outcome.insertId = rowId;
    if (!(outcome.rowless && output.leavesRowless)) writeResultEnd(outcome, out);
  }
  if (!ok) {
    out.resize(mark);  // rows read before the failure are dropped
    out += encodeSafely(captureSQLiteErrorFromDb(db));
  }
  // Nothing stays active between statements (a COMMIT would find the SELECT still running).
  if (statement) sqlite3_reset(statement);
  if (ok) outcome.status = TVLResultStatus_OK;
  return outcome;
}

// Steps through the statement's rows, writing them to `out`. The rows' list opens at the first
// row (`rowsStart` is where they begin), so that a statement without rows whose result the
// caller writes in its own form writes nothing. Rows sent in parts are no longer in `out`.
bool SQLitePlugin::readRows(sqlite3_stmt* statement, std::string& out, SQLiteRowParts* parts,
                            std::size_t& rowsStart) {
  SQLiteJSONWriter writer(out);
  int stepped;
  while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
    if (rowsStart == std::string::npos) {
      writer.raw("{\"rows\":[");
      rowsStart = out.size();
      writer.beginRows(statement);
    } else if (out.size() > rowsStart) {
      writer.raw(",");
    }
    writer.row(statement);
    if (parts) parts->sendIfFull(out, rowsStart);
  }
  return stepped == SQLITE_DONE;
}

void SQLitePlugin::writeResultEnd(const StatementOutcome& outcome, std::string& out) {
  SQLiteJSONWriter writer(out);
  if (outcome.rowless) writer.raw("{\"rows\":[");
  writer.raw("],\"rowsAffected\":");
  writer.integer(outcome.rowsAffected);
  if (outcome.insertId) {
    writer.raw(",\"insertId\":");
    writer.integer(*outcome.insertId);
  }
  writer.raw("}");
}

// Binds every parameter of the statement: the given ones in order, and null to the rest, so
// that none keeps a value of the statement's earlier use.
bool SQLitePlugin::bindAll(sqlite3_stmt* statement, const TVLArgument& params) {
  int index = 0;
  for (const TVLArgument& param : params) {
    if (bindStatement(statement, param, ++index) != SQLITE_OK) return false;
  }
  const int count = sqlite3_bind_parameter_count(statement);
  while (index < count) sqlite3_bind_null(statement, ++index);
  return true;
}

int SQLitePlugin::bindStatement(sqlite3_stmt* statement, const TVLArgument& arg, int index) {
  if (auto text = arg.string()) {
    // The command's arguments outlive every use of the statement in the batch, and a
    // statement is reset before it is bound again: the text need not be copied.
    return sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_STATIC,
                               SQLITE_UTF8);
  }
  // Beyond the 64-bit signed range a number is no longer an integer of the engine.
  if (auto integer = arg.integer()) return sqlite3_bind_int64(statement, index, *integer);
  if (auto number = arg.number()) return sqlite3_bind_double(statement, index, *number);
  if (auto flag = arg.boolean()) return sqlite3_bind_double(statement, index, *flag ? 1.0 : 0.0);
  if (arg.isNull()) return sqlite3_bind_null(statement, index);
  // Lists and objects are bound as their JSON text.
  std::string text = encodeSafely(arg.value());
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

json SQLitePlugin::captureSQLiteErrorFromDb(sqlite3* db) {
  int code = sqlite3_errcode(db);
  // The engine says only "not authorized"; the guard knows why.
  auto refusal = SQLiteAttachGuard::takeRefusal();
  const char* message = sqlite3_errmsg(db);
  return json{{"code", mapSQLiteErrorCode(code)},
              {"message", code == SQLITE_AUTH && refusal ? *refusal : message ? message : ""}};
}

int SQLitePlugin::mapSQLiteErrorCode(int code) {
  switch (code) {
    case SQLITE_ERROR: return 5;
    case SQLITE_FULL: return 4;
    case SQLITE_CONSTRAINT: return 6;
    // A database that cannot be written fails for a reason of the database itself.
    case SQLITE_READONLY: return 1;
    default: return 0;
  }
}

}  // namespace tvl
