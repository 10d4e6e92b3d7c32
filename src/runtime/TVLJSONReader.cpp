#include "runtime/TVLJSONReader.h"

#include <simdjson.h>

#include <cstring>
#include <memory>

namespace tvl {

namespace {

// A parser keeps buffers of the size of the largest text it read; one kept per thread for the
// small texts of the bridge, and a passing one for large texts, so that their memory goes.
constexpr std::size_t kKeptCapacity = 1 << 20;

// Values as nlohmann's own reader makes them: non-negative integers are unsigned.
json converted(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      simdjson::dom::array items = element.get_array().value_unsafe();
      json list = json::array();
      auto& elements = list.get_ref<json::array_t&>();
      elements.reserve(items.size());
      for (simdjson::dom::element item : items) elements.push_back(converted(item));
      return list;
    }
    case Type::OBJECT: {
      simdjson::dom::object fields = element.get_object().value_unsafe();
      json object = json::object();
      auto& members = object.get_ref<json::object_t&>();
      // A repeated key keeps its last value, as nlohmann's own reader does.
      for (simdjson::dom::key_value_pair field : fields)
        members.insert_or_assign(std::string(field.key), converted(field.value));
      return object;
    }
    case Type::INT64: {
      std::int64_t value = element.get_int64().value_unsafe();
      if (value >= 0) return json(static_cast<std::uint64_t>(value));
      return json(value);
    }
    case Type::UINT64: return json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return json(element.get_double().value_unsafe());
    case Type::STRING: return json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL: return json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: return json();
  }
  return json();
}

std::optional<json> readFast(std::string_view text, std::size_t nestingLimit) {
  thread_local std::unique_ptr<simdjson::dom::parser> kept;
  std::unique_ptr<simdjson::dom::parser> passing;
  simdjson::dom::parser* parser;
  if (text.size() <= kKeptCapacity) {
    if (!kept) kept = std::make_unique<simdjson::dom::parser>();
    parser = kept.get();
  } else {
    passing = std::make_unique<simdjson::dom::parser>();
    parser = passing.get();
  }
  // simdjson counts the document as a level, but not an empty array or object at the deepest
  // one: at this depth it refuses everything nested deeper than the limit, and a few texts at
  // the limit, which the exact scan then lets the tolerant reader take. Its limit also bounds
  // converted()'s recursion.
  if (parser->max_depth() != nestingLimit && parser->allocate(parser->capacity(), nestingLimit))
    return std::nullopt;
  simdjson::dom::element root;
  if (parser->parse(text.data(), text.size()).get(root)) return std::nullopt;
  return converted(root);
}

std::optional<json> readTolerant(std::string_view text) {
  json value = json::parse(text, nullptr, false);
  if (!value.is_discarded()) return value;
  auto repaired = TVLJSONReader::withoutLoneSurrogates(text);
  if (!repaired) return std::nullopt;
  value = json::parse(*repaired, nullptr, false);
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
  if (!tooDeep) value = readTolerant(text);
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

}  // namespace tvl
