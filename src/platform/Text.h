#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tvl {

// UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing above U+10FFFF. Text
// from outside is read as the page's decoder reads it: each maximal ill-formed subpart (a lead
// byte and as many of its continuation bytes as fit) stands for one U+FFFD.

// The length of the well-formed sequence starting at `at` (1 for ASCII), or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
bool isValidUTF8(std::string_view text);
// The code point starting at `at`, moving `at` past it; U+FFFD for an ill-formed subpart.
char32_t nextCodePoint(std::string_view text, std::size_t& at);
// Surrogates and values above U+10FFFF, which UTF-8 cannot carry, are written as U+FFFD.
void appendUTF8(std::string& out, char32_t point);

// Text from outside as a terminal may show it: C0 controls (line breaks among them), DEL and the
// C1 controls (U+0080 to U+009F) become blanks, so that it cannot move the cursor, change the
// title or write the clipboard, and a text longer than `limit` bytes is cut before a character
// and ends in "…".
inline constexpr std::size_t kTerminalLineBytes = 4000;
std::string terminalSafe(std::string_view text, std::size_t limit = kTerminalLineBytes);

// Case folding of ASCII letters only, the same in every locale: names, schemes, header fields
// and file extensions are compared this way, and a Turkish locale must not turn "I" into "ı".
char asciiLower(char c);
std::string asciiLowercase(std::string text);

}  // namespace tvl
