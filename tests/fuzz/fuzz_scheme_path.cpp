// URLs the page requests from the application's scheme. Whatever the path, a file outside the
// site is served only through "/_app_file_", and every task is answered in order, once.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  std::string path(reinterpret_cast<const char*>(data), size);
  for (const std::string& prefix : {"app://localhost", "app://", "APP://localhost", "http://x"}) {
    std::string url = prefix + path;
    auto task = host.webView()->startSchemeTask(url);
    if (!task) continue;
    if (task->finishCount != 1 || task->responses.size() != 1 || task->bodies.size() > 1)
      std::abort();
    bool outside = !task->bodies.empty() &&
                   std::string(task->bodies[0].begin(), task->bodies[0].end()) ==
                       tvl::fuzz::kOutsideSecret;
    if (outside && url.find("_app_file_") == std::string::npos) std::abort();
  }
  tvl::fuzz::endInput(host);
  return 0;
}
