#pragma once

#include <cstdint>
#include <string>

#include "runtime/TVLJSON.h"

namespace tvl {

// The leading integer of a text (after spaces, with an optional sign); 0 when there is none,
// the nearest limit when it does not fit in 32 bits.
std::int32_t tvl_intValueOfString(const std::string& text);
// A number truncated towards zero (saturating), a boolean as 0 or 1, a text as above; 0 for
// anything else.
std::int32_t tvl_intValue(const json& value);

}  // namespace tvl
