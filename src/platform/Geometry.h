/*
 * Plain value types for positions, sizes and colours, compared member by member. Equality on
 * doubles is exact, so values that differ only by rounding count as different.
 */
#pragma once

#include <optional>
#include <string>

namespace tvl {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Channels run from 0 to 1 when made by fromHex(); the default is opaque black.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const Color&) const = default;

  // "#RGB", "#RRGGBB" or "#RRGGBBAA"; nothing for any other text.
  static std::optional<Color> fromHex(const std::string& text);
};

}  // namespace tvl
