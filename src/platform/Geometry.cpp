/*
 * Parses hexadecimal colour text into channels between 0 and 1.
 */
#include "platform/Geometry.h"

#include <cctype>

namespace tvl {

std::optional<Color> Color::fromHex(const std::string& text) {
  if (text.size() < 2 || text[0] != '#') return std::nullopt;
  std::string hex = text.substr(1);
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  // Short forms are widened step by step: "#f80" becomes "ff8800", then "ff8800ff", giving 1,
  // about 0.533, 0 and 1.
  if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
  if (hex.size() == 6) hex += "ff";
  if (hex.size() != 8) return std::nullopt;
  auto channel = [&](int i) { return std::stoi(hex.substr(i * 2, 2), nullptr, 16) / 255.0; };
  return Color{channel(0), channel(1), channel(2), channel(3)};
}

}  // namespace tvl
