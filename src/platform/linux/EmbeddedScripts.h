#pragma once

#include <string_view>

namespace tvl {

// The scripts of the Linux web view, as they were at build time.
extern const std::string_view kPageConsoleJS;
extern const std::string_view kPageConsoleRelayJS;

}  // namespace tvl
