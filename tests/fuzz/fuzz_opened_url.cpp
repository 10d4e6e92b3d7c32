// Texts the launcher is asked to open. A URL made of one carries only characters a URL may
// hold as they are, so a page never receives a blank, quote or backslash, and it stays the
// same when taken again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/URL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto url = tvl::URL::parseEncodingInvalidCharacters(text);
  if (!url) return 0;
  const std::string& written = url->absoluteString();
  constexpr std::string_view allowed = "-._~!$&'()*+,;=:@/?#[]%";
  for (char c : written) {
    bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && allowed.find(c) == std::string_view::npos) std::abort();
  }
  auto again = tvl::URL::parseEncodingInvalidCharacters(written);
  if (!again || again->absoluteString() != written) std::abort();
  return 0;
}
