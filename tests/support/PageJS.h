#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl::test {

// What a page's JavaScript makes of the host's texts, run by node: each value is written back
// with its key order and a negative zero as "-0" (JSON.stringify would write 0), strings as
// JSON.stringify writes them. Nothing when node is not installed.

// For each JSON text, JSON.parse's value, or "throws".
std::optional<std::vector<std::string>> parsedByPage(const std::vector<std::string>& texts);
// For each result script, the message its callback gets (scripts with several calls give one
// line per call), or "throws".
std::optional<std::vector<std::string>> answeredToPage(const std::vector<std::string>& scripts);

}  // namespace tvl::test
