#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/JSONNesting.h"

namespace tvl {

using json = nlohmann::ordered_json;

// Compact text of a list; nothing (and a log line) when it holds a byte buffer. Bytes that are not
// UTF-8 are written as U+FFFD.
std::optional<std::string> tvl_JSONStringOfArray(const json& list);
// The compact text of a value as an element of a list, without copying it into one; nothing (and
// the list's log line) when it cannot be encoded.
std::optional<std::string> tvl_JSONStringOfArrayElement(const json& value);
// Indented text of a dictionary; nothing (and a log line) when it cannot be encoded.
std::optional<std::string> tvl_JSONStringOfDictionary(const json& dictionary);
// A list or an object parsed from the text; nothing (and a log line) otherwise. A text nested
// deeper than `nestingLimit` is refused: with the line, or, when `tooDeep` is given, by setting
// it, for a caller that speaks for itself.
std::optional<json> tvl_JSONObject(const std::string& text,
                                   std::size_t nestingLimit = kJSONNestingLimit,
                                   bool* tooDeep = nullptr);
// Any JSON value parsed from the text; nothing (and a log line) otherwise.
std::optional<json> tvl_JSONFragment(const std::string& text);

}  // namespace tvl
