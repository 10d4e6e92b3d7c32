// Arguments of the status bar service as the page posts them: each value of the input array is
// given to every action in turn, with the bar tapped and the window resized in between.
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "platform/Geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  auto input = tvl::json::parse(data, data + size, nullptr, false);
  if (input.is_discarded()) return 0;
  if (!input.is_array()) input = tvl::json::array({input});
  host.post("fuzz1", "StatusBar", "_ready", tvl::json::array());
  for (const auto& value : input) {
    if (value.is_string()) (void)tvl::Color::fromHex(value.get<std::string>());
    for (const char* action : {"overlaysWebView", "backgroundColorByName",
                               "backgroundColorByHexString", "styleDefault", "styleLightContent",
                               "hide", "show"})
      host.post("fuzz1", "StatusBar", action, tvl::json::array({value}));
    host.sim->viewTree->tapStatusBar();
  }
  tvl::fuzz::endInput(host);
  return 0;
}
