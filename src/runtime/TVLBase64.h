#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

using TVLBytes = std::vector<std::uint8_t>;

// Standard base64 (RFC 4648 alphabet), padded, one line.
std::string base64Encode(const TVLBytes& bytes);
// Strict: any character outside the alphabet and the padding, line breaks included, or a
// length that is not a multiple of four, makes the text invalid.
std::optional<TVLBytes> base64DecodeStrict(const std::string& text);

}  // namespace tvl
