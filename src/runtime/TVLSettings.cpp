/*
 * Stores preferences under their lowercased names and reads them back as raw JSON, string, bool or
 * float. The typed readers all go through tavolinSettingForKey, and the writer and the eraser
 * lowercase the key in the same way, so "Foo" and "foo" are one entry. A value of an unexpected
 * type raises no error: the reader answers with nothing, the caller's default or a number derived
 * from the value.
 */
#include "runtime/TVLSettings.h"

#include <cctype>
#include <charconv>

#include "platform/Text.h"
#include "runtime/TVLJSON.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

// The number at the start of the text after leading blanks, 0 when there is none; independent
// of the process locale.
double leadingFloat(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  float number = 0;
  // Parsing stops at the first character that does not fit, so "250ms" gives 250. A number too
  // large for a float is an error and gives 0.
  auto [ptr, error] = std::from_chars(begin, end, number);
  return error == std::errc() ? number : 0;
}

}  // namespace

std::optional<json> TVLSettings::tavolinSettingForKey(const std::string& key) const {
  auto it = values_.find(asciiLowercase(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> TVLSettings::tavolinStringSettingForKey(const std::string& key) const {
  auto value = tavolinSettingForKey(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool TVLSettings::tavolinBoolSettingForKey(const std::string& key, bool defaultValue) const {
  auto value = tavolinSettingForKey(key);
  if (!value) {
    TVLLogVerbose("The preference key \"{}\" is not defined and will default to \"{}\"", key,
           defaultValue ? "TRUE" : "FALSE");
    return defaultValue;
  }
  if (value->is_string()) {
    auto text = asciiLowercase(value->get<std::string>());
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return defaultValue;
  }
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) {
    double number = value->get<double>();
    // Numbers other than 1 and 0, such as 2, fall through to the default.
    if (number == 1) return true;
    if (number == 0) return false;
  }
  return defaultValue;
}

double TVLSettings::tavolinFloatSettingForKey(const std::string& key, double defaultValue) const {
  auto value = tavolinSettingForKey(key);
  if (!value) return defaultValue;
  // A string without a leading number gives 0 here, not defaultValue.
  if (value->is_string()) return leadingFloat(value->get<std::string>());
  if (value->is_number()) return static_cast<float>(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  return defaultValue;
}

void TVLSettings::setTavolinSettingForKey(json value, const std::string& key) {
  values_[asciiLowercase(key)] = std::move(value);
}

void TVLSettings::removeTavolinSettingForKey(const std::string& key) {
  values_.erase(asciiLowercase(key));
}

}  // namespace tvl
