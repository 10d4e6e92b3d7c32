/*
 * Registers REGEXP, BASE64 and BLOBFROMBASE64 on a connection and implements them as SQLite
 * callbacks. REGEXP gets its compiled patterns from a cache that was attached at registration and
 * comes back as the function's user data. The Base64 pair keeps no state per connection and uses
 * the encoder and decoder below.
 */
#include "plugins/database/SQLiteFunctions.h"

#include <array>
#include <new>
#include <string_view>
#include <vector>

#include "plugins/database/SQLiteRegexpCache.h"

namespace tvl {

namespace {

// SQLITE_DETERMINISTIC promises equal results for equal arguments, which lets SQLite reuse a
// result within a statement; a function that depends on anything else must not take these flags.
constexpr int kFlags = SQLITE_ANY | SQLITE_DETERMINISTIC;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(const unsigned char* bytes, std::size_t length) {
  std::string text;
  // Each started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    unsigned group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[group >> shift & 63];
  }
  if (std::size_t rest = length - i; rest > 0) {
    // Missing bytes count as zero bits and their characters become padding: the single byte 0x41
    // gives the values 16 and 16, so "QQ==", and 0x41 0x42 gives "QUI=".
    unsigned group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

// Characters outside the alphabet (padding included) are skipped; a final group of two or
// three characters gives one or two bytes.
std::vector<unsigned char> decode(const unsigned char* text, std::size_t length) {
  // Built once, on the first call; -1 marks a byte outside the alphabet.
  static const std::array<signed char, 256> values = [] {
    std::array<signed char, 256> table;
    table.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
      table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
  }();
  std::vector<unsigned char> bytes;
  bytes.reserve(length / 4 * 3 + 2);
  unsigned group = 0;
  int count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    int value = values[text[i]];
    // Skipping leaves the group as it is, so a line break in the middle of a group does no harm.
    if (value < 0) continue;
    group = group << 6 | static_cast<unsigned>(value);
    if (++count < 4) continue;
    bytes.push_back(static_cast<unsigned char>(group >> 16));
    bytes.push_back(static_cast<unsigned char>(group >> 8));
    bytes.push_back(static_cast<unsigned char>(group));
    group = 0;
    count = 0;
  }
  // The leftover bits sit at the low end. Two characters hold 12 bits and shift by 4; three hold
  // 18 and shift by 10, then by 2 for the second byte, so "QUI=" gives 0x41 and 0x42. One
  // character holds just 6 bits and gives no byte.
  if (count >= 2) bytes.push_back(static_cast<unsigned char>(group >> (count * 6 - 8)));
  if (count == 3) bytes.push_back(static_cast<unsigned char>(group >> 2));
  return bytes;
}

void destroyCache(void* cache) { delete static_cast<SQLiteRegexpCache*>(cache); }

}  // namespace

int SQLiteFunctions::registerRegexp(sqlite3* db, std::string& error) {
  auto* cache = new (std::nothrow) SQLiteRegexpCache;
  if (!cache) {
    error = "calloc: ENOMEM";
    return SQLITE_ERROR;
  }
  // The engine releases the cache with the connection (and when registering fails).
  return sqlite3_create_function_v2(db, "REGEXP", 2, kFlags, cache, &SQLiteFunctions::regexp,
                                    nullptr, nullptr, &destroyCache);
}

int SQLiteFunctions::registerBase64(sqlite3* db) {
  sqlite3_create_function_v2(db, "BASE64", 1, kFlags, nullptr, &SQLiteFunctions::base64, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "BLOBFROMBASE64", 1, kFlags, nullptr,
                             &SQLiteFunctions::blobFromBase64, nullptr, nullptr, nullptr);
  return SQLITE_OK;
}

void SQLiteFunctions::regexp(sqlite3_context* context, int, sqlite3_value** argv) {
  // SQLite turns `text REGEXP pattern` into a call with the pattern first. An SQL NULL on either
  // side fails the query instead of giving NULL.
  auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!pattern) return sqlite3_result_error(context, "no regexp", -1);
  auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (!text) return sqlite3_result_error(context, "no string", -1);
  // Asked after sqlite3_value_text, because that call may convert the value and the length must be
  // that of the converted text.
  const int length = sqlite3_value_bytes(argv[1]);
  auto* cache = static_cast<SQLiteRegexpCache*>(sqlite3_user_data(context));
  std::string error;
  const regex_t* compiled = cache->compiledPattern(pattern, error);
  if (!compiled) return sqlite3_result_error(context, error.c_str(), -1);
  // The value's own length, so that a NUL byte inside it does not end the text early.
  regmatch_t whole{0, length};
  // With REG_STARTEND `whole` is input, the range to search; the count of 0 says that no match
  // positions are wanted.
  sqlite3_result_int(context, regexec(compiled, text, 0, &whole, REG_STARTEND) == 0 ? 1 : 0);
}

void SQLiteFunctions::base64(sqlite3_context* context, int, sqlite3_value** argv) {
  auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
  int length = sqlite3_value_bytes(argv[0]);
  // NULL and an empty value both give NULL, not an empty text.
  if (!bytes || length <= 0) return sqlite3_result_null(context);
  std::string text = encode(bytes, static_cast<std::size_t>(length));
  // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs since `text` is destroyed on
  // return.
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SQLiteFunctions::blobFromBase64(sqlite3_context* context, int, sqlite3_value** argv) {
  // Numbers and blobs are not converted to text first; they give NULL.
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_null(context);
  const unsigned char* text = sqlite3_value_text(argv[0]);
  int length = sqlite3_value_bytes(argv[0]);
  if (!text || length <= 0) return sqlite3_result_null(context);
  std::vector<unsigned char> bytes = decode(text, static_cast<std::size_t>(length));
  // Text with fewer than two usable characters, such as "=", gives an empty blob, unlike an empty
  // text, which gave NULL above.
  if (bytes.empty()) return sqlite3_result_zeroblob(context, 0);
  sqlite3_result_blob64(context, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

}  // namespace tvl
