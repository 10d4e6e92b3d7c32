#pragma once

#include <string_view>

namespace tvl {

// FrameRelay.js, FrameShim.js and NavigationWatch.js, as they were at build time.
extern const std::string_view kFrameRelayJS;
extern const std::string_view kFrameShimJS;
extern const std::string_view kNavigationWatchJS;

}  // namespace tvl
