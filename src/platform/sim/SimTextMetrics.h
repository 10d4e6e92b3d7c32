#pragma once

#include <algorithm>
#include <cmath>

#include "platform/MainThread.h"
#include "platform/Text.h"
#include "platform/TextMetrics.h"

namespace tvl {

// Fixed metrics: every character is half the font size wide (bold: 0.6), every line 1.25 times
// the font size high; lines break at the character that would overflow.
class SimTextMetrics : public TextMetrics {
 public:
  Size measure(const std::string& text, const Font& font, Size maximum,
               LineBreakMode) const override {
    TVL_ASSERT_MAIN_THREAD();
    double advance = font.size * (font.bold ? 0.6 : 0.5);
    double lineHeight = font.size * 1.25;
    // A page may ask for any font size: a fit that is not a sane count means one per line.
    double fit = maximum.width / advance;
    auto perLine = fit >= 1 && fit < 1e9 ? static_cast<std::size_t>(fit) : std::size_t{1};
    std::size_t widest = 0, lines = 0, run = 0;
    auto endLine = [&] {
      widest = std::max(widest, std::min(run, perLine));
      lines += std::max<std::size_t>(1, (run + perLine - 1) / perLine);
      run = 0;
    };
    for (std::size_t at = 0; at < text.size();) {
      if (nextCodePoint(text, at) == '\n') {
        endLine();
      } else {
        ++run;  // one per character, not per UTF-8 byte
      }
    }
    endLine();
    return Size{std::min(maximum.width, static_cast<double>(widest) * advance),
                std::min(maximum.height, static_cast<double>(lines) * lineHeight)};
  }
};

}  // namespace tvl
