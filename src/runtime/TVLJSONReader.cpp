#include "runtime/TVLJSONReader.h"

#include <simdjson.h>

#include <cstring>
#include <memory>

#include "platform/MessageText.h"
#include "runtime/TVLJSONDocument.h"

namespace tvl {

namespace {

// A parser keeps buffers of the size of the largest text it read; one kept per thread for the
// small texts of the bridge, and a passing one for large texts, so that their memory goes.
std::optional<json> readFast(std::string_view text, std::size_t nestingLimit) {
  if (text.size() >= kLargeMessageBytes) {
    auto document = TVLJSONDocument::read(text, 0, nestingLimit);
    if (!document) return std::nullopt;
    return TVLJSONDocument::converted(document->root());
  }
  thread_local std::unique_ptr<simdjson::dom::parser> kept;
  if (!kept) kept = std::make_unique<simdjson::dom::parser>();
  auto root = TVLJSONDocument::parse(*kept, text, 0, nestingLimit);
  if (!root) return std::nullopt;
  return TVLJSONDocument::converted(*root);
}

std::optional<json> readTolerant(std::string_view text, std::size_t nestingLimit) {
  // Its lexer takes a raw NUL for the end of the text, and would read what comes before it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  auto repaired = TVLJSONReader::withoutLoneSurrogates(text);
  if (repaired) {
    if (auto value = readFast(*repaired, nestingLimit)) return value;
    text = *repaired;
  }
  // Left to nlohmann's reader: integers beyond 64 bits. It searches an object for each key it
  // adds, which only such a text pays for.
  auto reals = TVLJSONReader::withNegativeZerosAsReals(text);
  json value = json::parse(reals ? *reals : text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the \uXXXX escape at `at`, or -1.
int escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool continuesNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E'; }

bool isHigh(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<json> TVLJSONReader::read(std::string_view text, std::size_t nestingLimit,
                                        Failure* failure) {
  if (auto value = readFast(text, nestingLimit)) return value;
  // The fast reader refuses what the page's encoder can write and it cannot take (integers
  // beyond 64 bits, escaped lone surrogates); those go to the tolerant one, which has no
  // nesting limit of its own.
  bool tooDeep = jsonTextNestsDeeperThan(text, nestingLimit);
  std::optional<json> value;
  if (!tooDeep) value = readTolerant(text, nestingLimit);
  if (!value && failure) *failure = tooDeep ? Failure::TooDeep : Failure::Malformed;
  return value;
}

std::optional<std::string> TVLJSONReader::withoutLoneSurrogates(std::string_view text) {
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    int unit = escapedUnit(text, i);
    if (unit < 0) {
      ++i;  // any other escape, an escaped backslash included
      continue;
    }
    if (isHigh(unit) && isLow(escapedUnit(text, i + 6))) {
      i += 11;  // a pair stays
      continue;
    }
    if (isHigh(unit) || isLow(unit)) {
      out.append(text.substr(copied, i - copied)).append("\\ufffd");
      copied = i + 6;
      changed = true;
    }
    i += 5;
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

std::optional<std::string> TVLJSONReader::withNegativeZerosAsReals(std::string_view text) {
  if (text.find("-0") == std::string_view::npos) return std::nullopt;
  std::string out;
  std::size_t copied = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c != '-' || text.substr(i + 1, 1) != "0") continue;
    std::size_t end = i + 2;
    if (end < text.size() && continuesNumber(text[end])) continue;  // -0.5, -0e1: reals already
    out.append(text.substr(copied, end - copied)).append(".0");
    copied = end;
  }
  if (copied == 0) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

}  // namespace tvl
