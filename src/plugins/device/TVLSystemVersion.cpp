/*
 * Splits version texts at the dots into numbers and compares them from the left, the first
 * difference deciding; a separate function reads a text's leading decimal number.
 */
#include "plugins/device/TVLSystemVersion.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace tvl {

namespace {

std::vector<unsigned long> components(const std::string& version) {
  std::vector<unsigned long> numbers;
  std::istringstream in(version);
  for (std::string part; std::getline(in, part, '.');)
    numbers.push_back(std::strtoul(part.c_str(), nullptr, 10));
  return numbers;
}

}  // namespace

int TVLCompareSystemVersion(const std::string& version, const std::string& other) {
  auto a = components(version);
  auto b = components(other);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // The shorter version is padded with zeros: "14" against "14.0.1" ties twice, then 0 < 1 gives
    // -1.
    unsigned long x = i < a.size() ? a[i] : 0;
    unsigned long y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

double TVLSystemVersionFloatValue(const std::string& version) {
  return std::strtod(version.c_str(), nullptr);
}

}  // namespace tvl
