// SQL batch requests with arbitrary parameters, as the page posts them to the database service.
// A request's SQL text picks one of a fixed set of statements (by its length), so that every
// kind of binding, result column, SQL function and engine error is reached without the input
// writing files or running without end; SQL that is not text stays as the input has it.
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLJSONDocument.h"

namespace {

const char* const kStatements[] = {
    "SELECT ?",
    "SELECT ?, ?, ?, typeof(?)",
    "INSERT INTO t VALUES (?, ?, ?)",
    "SELECT a, b, c FROM t WHERE a = ? OR b = ?",
    "UPDATE t SET c = ? WHERE a = ?",
    "SELECT ? REGEXP ?",
    "SELECT BASE64(?), BLOBFROMBASE64(?)",
    "SELECT BLOBFROMBASE64(BASE64(?))",
    "SELECT length(?), hex(?), quote(?)",
    "SELECT json_extract(?, ?)",
    "SELECT * FROM missing_table",
    "SELECT 1; SELECT 2",
    "not sql at all",
    "",
    "INSERT INTO u(k) VALUES (?)",
    "SELECT a FROM t WHERE b > ? LIMIT ?",
};

void pickStatements(tvl::json& executes) {
  if (!executes.is_array()) return;
  for (auto& request : executes) {
    if (!request.is_object()) continue;
    auto sql = request.find("sql");
    if (sql != request.end() && sql->is_string())
      *sql = kStatements[sql->get_ref<const std::string&>().size() % std::size(kStatements)];
  }
}

void setUp(tvl::test::SimHost& host) {
  static bool done = false;
  if (done) return;
  done = true;
  host.post("fuzz1", "SQLitePlugin", "open", tvl::json::array({{{"name", "fuzz.db"}}}));
  tvl::json schema = tvl::json::array({{{"sql", "CREATE TABLE t (a, b, c)"}},
                                       {{"sql", "CREATE TABLE u (k UNIQUE NOT NULL)"}}});
  host.post("fuzz1", "SQLitePlugin", "backgroundExecuteSqlBatch",
            tvl::json::array({{{"dbargs", {{"dbname", "fuzz.db"}}}, {"executes", schema}}}));
  tvl::fuzz::endInput(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  setUp(host);
  auto input = tvl::json::parse(data, data + size, nullptr, false);
  if (input.is_discarded()) return 0;
  tvl::json options = input;
  if (input.is_array()) options = {{"dbargs", {{"dbname", "fuzz.db"}}}, {"executes", input}};
  if (options.is_object() && options.contains("executes")) pickStatements(options["executes"]);
  host.post("fuzz1", "SQLitePlugin", "backgroundExecuteSqlBatch", tvl::json::array({options}));
  // The same batch with its arguments as read, as the bridge keeps those of a large text.
  tvl::json command = {"fuzz1", "SQLitePlugin", "backgroundExecuteSqlBatch",
                       tvl::json::array({options})};
  auto text = command.dump(-1, ' ', false, tvl::json::error_handler_t::replace);
  if (auto asRead = tvl::TVLInvokedUrlCommand::commandFromDocument(
          tvl::TVLJSONDocument::read(text, 0, tvl::kJSONNestingLimit)))
    host.controller->commandQueue()->execute(*asRead);
  if (input.is_array() && !input.empty()) {
    tvl::json single = {{"dbargs", {{"dbname", "fuzz.db"}}}, {"ex", input[0]}};
    tvl::json one = tvl::json::array({single["ex"]});
    pickStatements(one);
    single["ex"] = one[0];
    host.post("fuzz1", "SQLitePlugin", "executeSql", tvl::json::array({single}));
  }
  host.post("fuzz1", "SQLitePlugin", "backgroundExecuteSqlBatch",
            tvl::json::array({{{"dbargs", {{"dbname", "fuzz.db"}}},
                               {"executes", tvl::json::array({{{"sql", "DELETE FROM t"}},
                                                              {{"sql", "DELETE FROM u"}}})}}}));
  tvl::fuzz::endInput(host);
  return 0;
}
