// Allow-list entries and the URLs tested against them. The input's lines up to the first empty
// line are entries (navigation entries; the same lines serve as intent entries), the rest URLs.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/TVLLog.h"
#include "web/TVLAllowList.h"
#include "web/TVLIntentAndNavigationFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = (tvl::TVLSetLogSink([](const std::string&) {}), true);
  (void)silenced;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> entries, links;
  bool inLinks = false;
  for (std::string line; std::getline(in, line);) {
    if (!inLinks && line.empty()) {
      inLinks = true;
      continue;
    }
    (inLinks ? links : entries).push_back(line);
  }
  tvl::TVLAllowList list(entries);
  list.addAllowListEntry(entries.empty() ? "*" : entries.front() + "/*");
  for (const auto& text : links) {
    list.schemeIsAllowed(text);
    auto url = tvl::URL::parse(text);
    if (!url) continue;
    list.URLIsAllowed(*url);
    list.errorStringForURL(*url);
    tvl::TVLIntentAndNavigationFilter::filterUrl(*url, &list, &list);
  }
  return 0;
}
