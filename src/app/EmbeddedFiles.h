#pragma once

#include <string_view>

namespace tvl {

// js/tavolin.js and js/tavolin.d.ts as they were at build time; new application folders get a
// copy of each.
extern const std::string_view kTavolinJS;
extern const std::string_view kTavolinDeclarations;

}  // namespace tvl
