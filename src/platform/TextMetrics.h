#pragma once

#include <string>

#include "platform/Geometry.h"

namespace tvl {

struct Font {
  double size = 13;
  bool bold = false;
  bool operator==(const Font&) const = default;
};

enum class LineBreakMode { WordWrap, CharWrap };

// Measures text as the display would lay it out. Main thread only.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // The size of `text` laid out in lines no wider than `maximum.width`, cut at
  // `maximum.height`.
  virtual Size measure(const std::string& text, const Font& font, Size maximum,
                       LineBreakMode mode) const = 0;
};

}  // namespace tvl
