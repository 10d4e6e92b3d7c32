#include "plugins/database/SQLiteJSONWriter.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "platform/Text.h"

namespace tvl {

namespace {

// Bytes taken as they are: printable ASCII other than the quotation mark and the backslash.
bool plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

void escapeUnit(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 15];
}

// Beyond ASCII as UTF-16 escapes: the page's engine reads an ASCII text in place, while UTF-8
// is first converted to a wide copy, whose parse takes about twice as long.
void escapeBeyondASCII(std::string& out, char32_t point) {
  if (point < 0x10000) return escapeUnit(out, point);
  point -= 0x10000;
  escapeUnit(out, 0xD800 + (point >> 10));
  escapeUnit(out, 0xDC00 + (point & 0x3FF));
}

void escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  escapeUnit(out, c);
}

}  // namespace

bool SQLiteJSONWriter::string(std::string_view bytes) {
  const std::size_t mark = out_.size();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  out_ += '"';
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = i;
    while (run < n && plain(s[run])) ++run;
    out_.append(bytes.data() + i, run - i);
    if (run == n) break;
    i = run;
    if (s[i] < 0x80) {
      escape(out_, s[i++]);
      continue;
    }
    std::size_t length = utf8SequenceLength(bytes, i);
    if (length == 0) {
      out_.resize(mark);
      return false;
    }
    escapeBeyondASCII(out_, nextCodePoint(bytes, i));
  }
  out_ += '"';
  return true;
}

void SQLiteJSONWriter::integer(std::int64_t value) {
  // The longest value, the lowest 64-bit integer, takes 20 characters.
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out_.append(buffer, end);
}

void SQLiteJSONWriter::real(double value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) return null();
  char buffer[32];
  // Writes the shortest text that reads back as the same double, so 1.0 appears as 1.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out_.append(buffer, end);
}

void SQLiteJSONWriter::beginRows(sqlite3_stmt* statement) {
  columns_.clear();
  // When names repeat, the later column's value is the one kept, so the columns are walked
  // from the end and a name already seen is skipped.
  std::unordered_set<std::string_view> seen;
  for (int i = sqlite3_column_count(statement) - 1; i >= 0; --i) {
    const char* name = sqlite3_column_name(statement, i);
    if (!name || !seen.insert(name).second) continue;
    std::string key;
    // A second writer on `key` gives names the same escaping as values.
    SQLiteJSONWriter keyWriter(key);
    if (!keyWriter.string(name)) continue;
    key += ':';
    // Inserting at the front restores left-to-right order: columns a, b, a with 1, 2, 3 give
    // {"b":2,"a":3}.
    columns_.insert(columns_.begin(), Column{i, std::move(key)});
  }
}

void SQLiteJSONWriter::row(sqlite3_stmt* statement) {
  out_ += '{';
  bool first = true;
  for (const auto& column : columns_) {
    // Taken before the comma, so dropping a column removes its comma and key too; `first` changes
    // just after a success.
    const std::size_t mark = out_.size();
    if (!first) out_ += ',';
    out_ += column.key;
    if (!value(statement, column.index)) {
      out_.resize(mark);
      continue;
    }
    first = false;
  }
  out_ += '}';
}

bool SQLiteJSONWriter::value(sqlite3_stmt* statement, int index) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
      integer(sqlite3_column_int64(statement, index));
      return true;
    case SQLITE_FLOAT:
      real(sqlite3_column_double(statement, index));
      return true;
    case SQLITE_NULL:
      null();
      return true;
    default: {
      // Blobs are read as text too: their bytes count when they are UTF-8.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      // Asked after sqlite3_column_text, which may convert the value and change its length. A null
      // pointer, as for an empty blob, is written as an empty string.
      auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, index));
      return string(std::string_view(text ? text : "", text ? length : 0));
    }
  }
}

}  // namespace tvl
