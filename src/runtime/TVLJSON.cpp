#include "runtime/TVLJSON.h"

#include "runtime/TVLJSONReader.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

// Byte buffers have no JSON form; the encoder would otherwise write them as an object of its
// own making, which the page could not tell from data.
bool containsBinary(const json& value) {
  if (value.is_binary()) return true;
  if (!value.is_structured()) return false;
  // Iterating an object visits its values, so this one loop serves lists and objects alike.
  for (const auto& element : value)
    if (containsBinary(element)) return true;
  return false;
}

std::optional<std::string> encode(const json& value, int indent, const char* what) {
  if (containsBinary(value)) {
    TVLLog("{} JSONString error: Invalid type in JSON write (byte buffer)", what);
    return std::nullopt;
  }
  // Text that is not UTF-8 (a file name, an engine message quoting a blob) keeps its place, with
  // each bad byte as U+FFFD, as the page's own decoder would read it.
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// On success `error` and `tooDeep` keep the values the caller gave them.
std::optional<json> parse(const std::string& text, std::size_t nestingLimit, std::string& error,
                          bool& tooDeep) {
  // Preset, so that a failure without a stated cause counts as malformed.
  auto failure = TVLJSONReader::Failure::Malformed;
  auto value = TVLJSONReader::read(text, nestingLimit, &failure);
  if (value) return value;
  tooDeep = failure == TVLJSONReader::Failure::TooDeep;
  // The readers give no reason; name what was wrong as the platform's encoder would.
  if (tooDeep) {
    error = "Too many nested arrays or dictionaries.";
  } else {
    error = text.empty() ? "Unable to parse empty data." : "The data is not valid JSON.";
  }
  return value;
}

}  // namespace

std::optional<std::string> tvl_JSONStringOfArray(const json& list) {
  return encode(list, -1, "NSArray");
}

std::optional<std::string> tvl_JSONStringOfArrayElement(const json& value) {
  return encode(value, -1, "NSArray");
}

std::optional<std::string> tvl_JSONStringOfDictionary(const json& dictionary) {
  return encode(dictionary, 2, "NSDictionary");
}

std::optional<json> tvl_JSONObject(const std::string& text, std::size_t nestingLimit,
                                   bool* tooDeep) {
  std::string error;
  bool deep = false;
  auto value = parse(text, nestingLimit, error, deep);
  if (value && !value->is_array() && !value->is_object()) {
    error = "JSON text did not start with array or object.";
    value.reset();
  }
  if (deep && tooDeep) {
    *tooDeep = true;
    return value;
  }
  if (!value) TVLLog("JSON text error: {}, Malformed Data: {}", error, text);
  return value;
}

std::optional<json> tvl_JSONFragment(const std::string& text) {
  std::string error;
  bool tooDeep = false;
  auto value = parse(text, kJSONNestingLimit, error, tooDeep);
  if (!value) TVLLog("JSON text error: {}", error);
  return value;
}

}  // namespace tvl
