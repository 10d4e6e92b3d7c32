#pragma once

#include <string>

namespace tvl {

// Lower-cases every letter, not only ASCII ones: decoded link paths may hold any script, and
// the configured rules must compare with them the same way.
std::string TULLowercase(const std::string& text);

}  // namespace tvl
