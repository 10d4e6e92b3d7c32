#pragma once

#include <string_view>

namespace tvl {

// js/tavolin.js as it was at build time; new application folders get a copy.
extern const std::string_view kTavolinJS;

}  // namespace tvl
