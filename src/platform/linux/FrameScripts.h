#pragma once

#include <string_view>

namespace tvl {

// FrameRelay.js and FrameShim.js, as they were at build time.
extern const std::string_view kFrameRelayJS;
extern const std::string_view kFrameShimJS;

}  // namespace tvl
