#pragma once

#include <string>

namespace tvl {

// `text` made safe to parse as a URL: characters a URI may not hold are percent-escaped
// (existing escapes and the first "#" stay as they are), and every later "#" becomes "%23".
std::string SSURLEncodedString(const std::string& text);

// Percent-escapes every character a URI may not hold, "#" and "%" included, as UTF-8 bytes.
std::string SSPercentEscapedString(const std::string& text);

}  // namespace tvl
