#pragma once

#include <sqlite3.h>

#include <string>

namespace tvl {

// The SQL functions every connection of the database service gets: REGEXP (POSIX extended
// patterns, each connection with its own cache of compiled patterns), BASE64 and
// BLOBFROMBASE64.
class SQLiteFunctions {
 public:
  // SQLITE_OK, or an engine error code with `error` set; REGEXP is then unknown on `db`.
  static int registerRegexp(sqlite3* db, std::string& error);
  // Always SQLITE_OK.
  static int registerBase64(sqlite3* db);

 private:
  static void regexp(sqlite3_context* context, int argc, sqlite3_value** argv);
  static void base64(sqlite3_context* context, int argc, sqlite3_value** argv);
  static void blobFromBase64(sqlite3_context* context, int argc, sqlite3_value** argv);
};

}  // namespace tvl
