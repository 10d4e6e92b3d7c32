#pragma once

#include <string_view>

namespace tvl {

// js/tavolin.js and js/tavolin.d.ts as they were at build time; new application folders get a
// copy of each.
extern const std::string_view kTavolinJS;
extern const std::string_view kTavolinDeclarations;
// src/plugins/services.json: the host's built-in services, their classes and which start with it.
extern const std::string_view kBuiltInServices;

}  // namespace tvl
