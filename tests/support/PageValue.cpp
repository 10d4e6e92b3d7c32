#include "support/PageValue.h"

#include <stdexcept>

namespace tvl::test {

namespace {

constexpr std::string_view kHead = "JSON.parse('";
constexpr std::string_view kTail = "')";

void appendUTF8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += char(point);
  } else if (point < 0x800) {
    out += char(0xC0 | (point >> 6));
    out += char(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += char(0xE0 | (point >> 12));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  } else {
    out += char(0xF0 | (point >> 18));
    out += char(0x80 | ((point >> 12) & 0x3F));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  }
}

// The text of a single-quoted literal as the host writes them: \\, \' and \uXXXX escapes.
std::string unquoted(std::string_view literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\') {
      out += literal[i];
      continue;
    }
    if (++i >= literal.size()) throw std::invalid_argument("literal ends in an escape");
    if (literal[i] != 'u') {
      out += literal[i];
      continue;
    }
    auto unit = [&](std::size_t at) { return char32_t(std::stoul(std::string(literal.substr(at, 4)), nullptr, 16)); };
    char32_t point = unit(i + 1);
    i += 4;
    if (point >= 0xD800 && point < 0xDC00 && literal.substr(i + 1, 2) == "\\u") {
      point = 0x10000 + ((point - 0xD800) << 10) + (unit(i + 3) - 0xDC00);
      i += 6;
    }
    appendUTF8(out, point);
  }
  return out;
}

}  // namespace

json pageValueOf(std::string_view expression) {
  if (expression.starts_with(kHead) && expression.ends_with(kTail)) {
    expression = expression.substr(kHead.size(), expression.size() - kHead.size() - kTail.size());
    return json::parse(unquoted(expression));
  }
  return json::parse(expression);
}

}  // namespace tvl::test
