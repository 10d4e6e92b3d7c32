/*
 * Percent-escapes text byte by byte for use in URLs. Both public functions run the same loop and
 * differ in whether "#" and "%" are kept.
 */
#include "plugins/sharing/SSURLEncoding.h"

#include <fmt/format.h>

#include <cctype>
#include <string_view>

namespace tvl {

namespace {

// Letters, digits, marks and reserved characters: all that may stand unescaped in a URI.
bool allowedInURI(unsigned char c) {
  static constexpr std::string_view kMarksAndReserved = "-_.!~*'();/?:@&=+$,";
  return std::isalnum(c) || kMarksAndReserved.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string escape(const std::string& text, std::string_view alsoKept) {
  std::string out;
  for (unsigned char c : text) {
    // Bytes from 0x80 up are escaped before isalnum is asked, as its answer could depend on the
    // locale: "é" becomes "%C3%A9".
    if (c < 0x80 &&
        (allowedInURI(c) || alsoKept.find(static_cast<char>(c)) != std::string_view::npos))
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

std::string SSURLEncodedString(const std::string& text) {
  std::string escaped = escape(text, "#%");
  // Only the first "#" can start a fragment, so "a#b#c" becomes "a#b%23c".
  auto first = escaped.find('#');
  if (first == std::string::npos) return escaped;
  std::string out = escaped.substr(0, first + 1);
  for (std::size_t i = first + 1; i < escaped.size(); ++i) {
    if (escaped[i] == '#')
      out += "%23";
    else
      out += escaped[i];
  }
  return out;
}

std::string SSPercentEscapedString(const std::string& text) {
  return escape(text, "");
}

}  // namespace tvl
