// Command batch texts that the page hands back from evaluated scripts, short and long.
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "runtime/TVLCommandQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  std::string text(reinterpret_cast<const char*>(data), size);
  auto queue = host.controller->commandQueue();
  queue->enqueueCommandBatch(text);
  queue->executePending();
  tvl::fuzz::endInput(host);
  return 0;
}
