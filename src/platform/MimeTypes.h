#pragma once

#include <string>

namespace tvl {

// The MIME type of a file name extension (any case): "text/html" for an empty extension,
// "application/octet-stream" for one the table does not know.
std::string mimeTypeForExtension(const std::string& extension);

}  // namespace tvl
