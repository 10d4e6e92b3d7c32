#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "plugins/links/TULHost.h"
#include "runtime/TVLJSON.h"

namespace tvl {

// Reads the hosts of www/ul.json: an array of host objects, each with an array of path objects.
class TULConfigJsonParser {
 public:
  // Nothing when the file cannot be read, is not JSON or is not an array. Entries that are not
  // objects are skipped; values that are not strings count as absent.
  static std::optional<std::vector<TULHost>> parseConfig(const std::filesystem::path& path);
  // The rules of a host's "path" value; none when it is not an array. A catch-all url ("*",
  // ".*") makes no rule and leaves the host's event as it is.
  static std::vector<TULPath> parsePathsFromJson(const json& paths, const TULHost& host);
};

}  // namespace tvl
