#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvl {

// The MIME type of a file name extension (any case): "text/html" for an empty extension,
// "application/octet-stream" for one the table does not know.
std::string mimeTypeForExtension(const std::string& extension);
// The table's type for the extension (any case); nothing for one it does not know.
std::optional<std::string> knownMimeTypeForExtension(const std::string& extension);
// The type that a file's first bytes show; "application/octet-stream" when they show none
// for certain.
std::string mimeTypeForContent(const std::vector<std::uint8_t>& head);

}  // namespace tvl
