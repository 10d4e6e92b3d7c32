#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace tvl {

// How deep the arrays and objects of the page's JSON may nest, the command array itself
// counted. Copying, comparing and writing a value recurse once per level, on whichever thread
// handles it; the host's threads have 8 MiB stacks, and the deepest-recursing of these (writing,
// in a build with address sanitizer) takes 5.5 KB a level, 0.2 KB in a release build. 512 levels
// take at most 2.8 MiB of a stack.
inline constexpr std::size_t kJSONNestingLimit = 512;

// True when the JSON text opens more than `limit` arrays and objects inside one another;
// brackets inside strings do not count. A scan of the text: no recursion, no allocation.
bool jsonTextNestsDeeperThan(std::string_view text, std::size_t limit);
// The same for a decoded value, walked without recursion.
bool jsonValueNestsDeeperThan(const nlohmann::json& value, std::size_t limit);
// The blanks JSON allows between tokens.
inline bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The texts of the elements of a JSON array text, found by the same scan; nothing when the
// text is not an array. The elements themselves are not checked.
std::optional<std::vector<std::string_view>> jsonArrayElementTexts(std::string_view text);

}  // namespace tvl
