// Bridge message bodies as the page may post them, binary arguments included.
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "platform/JSONNesting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  // The page module posts each command as its JSON text.
  std::string text(reinterpret_cast<const char*>(data), size);
  host.webView()->postScriptMessage("tavolin", text);
  // Large enough that the bridge keeps its arguments as read.
  if (size < (1 << 16))
    host.webView()->postScriptMessage("tavolin", text + std::string(1 << 16, ' '));
  // The decoded form too, nested as deep as it takes to pass the bridge's limit well: reading
  // and freeing 100,000 levels with nlohmann's reader would cost the fuzzer seconds an input.
  if (!tvl::jsonTextNestsDeeperThan(text, 4 * tvl::kJSONNestingLimit)) {
    auto body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_discarded()) host.webView()->postScriptMessage("tavolin", std::move(body));
  }
  tvl::fuzz::endInput(host);
  return 0;
}
