/*
 * Reduces a JSON value or a text to a 32-bit integer. Each path works in a wider type and pins the
 * result to the 32-bit limits before it narrows, so no cast can overflow.
 */
#include "runtime/TVLIntValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace tvl {

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

std::int32_t saturate(double value) {
  // NaN would pass both comparisons below as false, and casting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(kMin)) return static_cast<std::int32_t>(kMin);
  if (value >= static_cast<double>(kMax)) return static_cast<std::int32_t>(kMax);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t tvl_intValueOfString(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping beyond kMax + 1 keeps the sum far from 64-bit overflow, yet lets "-2147483648"
    // through: value reaches 2147483648, is negated and equals kMin.
    if (value > kMax + 1) break;  // the limit is known; the rest cannot change it
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

std::int32_t tvl_intValue(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) {
    // Compared as unsigned, since a value above the signed 64-bit range would turn negative as
    // int64 and clamp to the wrong limit.
    if (value.is_number_unsigned())
      return static_cast<std::int32_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kMax));
    return static_cast<std::int32_t>(std::clamp(value.get<std::int64_t>(), kMin, kMax));
  }
  if (value.is_number()) return saturate(value.get<double>());
  if (value.is_string()) return tvl_intValueOfString(value.get<std::string>());
  return 0;
}

}  // namespace tvl
