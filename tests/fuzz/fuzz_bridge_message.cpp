// Bridge message bodies as the page may post them, binary arguments included.
#include <cstdint>
#include <string>

#include "FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::FuzzHost::shared();
  // The page module posts each command as its JSON text.
  host.webView().postScriptMessage("tavolin",
                                   std::string(reinterpret_cast<const char*>(data), size));
  auto body = nlohmann::json::parse(data, data + size, nullptr, false);
  if (body.is_discarded()) return 0;
  host.webView().postScriptMessage("tavolin", std::move(body));
  host.settle();
  return 0;
}
