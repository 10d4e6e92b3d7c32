#pragma once

#include <string_view>

namespace tvl {

// The page console's scripts, as they were at build time.
extern const std::string_view kPageConsoleJS;
extern const std::string_view kPageConsoleRelayJS;

}  // namespace tvl
