// Strict base64: decoding never reads outside the text, and what decodes survives a round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/TVLBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto bytes = tvl::base64DecodeStrict(text)) {
    if (tvl::base64DecodeStrict(tvl::base64Encode(*bytes)) != bytes) std::abort();
  }
  tvl::TVLBytes raw(data, data + size);
  auto encoded = tvl::base64Encode(raw);
  if (tvl::base64DecodeStrict(encoded) != raw) std::abort();
  return 0;
}
