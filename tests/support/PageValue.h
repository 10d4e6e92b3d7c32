#pragma once

#include <string_view>

#include "runtime/TVLJSON.h"

namespace tvl::test {

// The value the page gets from an expression of a result script: JSON text, or
// `JSON.parse('...')` of it. Throws when it is neither.
json pageValueOf(std::string_view expression);

}  // namespace tvl::test
