// Option records of the toast service as the page posts them, then the toast's life: a tap,
// its time running out, and a hide.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzHost.h"

namespace {

void collect(const tvl::SimView& view, std::vector<std::shared_ptr<tvl::SimView>>& found) {
  for (const auto& child : view.subviews()) {
    if (auto sim = std::dynamic_pointer_cast<tvl::SimView>(child)) {
      found.push_back(sim);
      collect(*sim, found);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  auto options = tvl::json::parse(data, data + size, nullptr, false);
  if (options.is_discarded()) return 0;
  host.post("fuzz1", "Toast", "show", tvl::json::array({options}));
  std::vector<std::shared_ptr<tvl::SimView>> views;
  collect(host.sim->viewTree->root(), views);
  for (const auto& view : views) view->tap();
  // Past the longest duration a toast can have, so that no timer outlives the input.
  host.sim->runLoop->advance(3e6);
  host.post("fuzz1", "Toast", "show", tvl::json::array({options}));
  host.post("fuzz1", "Toast", "hide", tvl::json::array());
  tvl::fuzz::endInput(host);
  return 0;
}
