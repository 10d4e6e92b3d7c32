#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// Writes statement results straight into JSON text, so that large row sets are not built as
// values first. The text is what encoding the same values would give (key order aside), in
// ASCII.
class SQLiteJSONWriter {
 public:
  explicit SQLiteJSONWriter(std::string& out) : out_(out) {}

  // A JSON string of the bytes; false, with nothing written, when they are not valid UTF-8.
  bool string(std::string_view bytes);
  void integer(std::int64_t value);
  // Infinities and NaN have no JSON form; they are written as null.
  void real(double value);
  void null() { out_ += "null"; }
  void raw(std::string_view text) { out_ += text; }

  // Reads the statement's column names once; the row objects written afterwards use them.
  void beginRows(sqlite3_stmt* statement);
  // The current row as an object. A column whose text is not valid UTF-8 is left out.
  void row(sqlite3_stmt* statement);

 private:
  struct Column {
    int index;
    std::string key;  // the JSON string of the name and a colon
  };

  bool value(sqlite3_stmt* statement, int index);

  std::string& out_;
  std::vector<Column> columns_;
};

}  // namespace tvl
