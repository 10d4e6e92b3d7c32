// Store lookup records, read by the text scanner as the lookup service's answer may hold them.
// The input's first line is a key, the rest the record; the record is scanned for that key and
// for the keys the review service reads, and what the scanner finds must be sendable as JSON.
#include <cstdint>
#include <string>

#include "plugins/review/LaunchReview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto newline = text.find('\n');
  std::string key = text.substr(0, newline);
  tvl::json record = newline == std::string::npos ? "" : text.substr(newline + 1);
  for (const std::string& name : {key, std::string("bundleId"), std::string("trackId")}) {
    tvl::json value = tvl::LaunchReview::valueForKey(name, record);
    (void)value.dump();
  }
  auto parsed = tvl::json::parse(record.get_ref<const std::string&>(), nullptr, false);
  if (!parsed.is_discarded()) (void)tvl::LaunchReview::valueForKey(key, parsed).dump();
  return 0;
}
