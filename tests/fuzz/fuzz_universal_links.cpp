// www/ul.json files and the links matched against them. The input's first line is the link the
// application is opened with, the rest is the file; a fresh service reads it each time and the
// page subscribes to the link's event.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzHost.h"
#include "plugins/links/TULPlugin.h"
#include "runtime/TVLCommandDelegateImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& host = tvl::fuzz::sharedHost();
  std::string text(reinterpret_cast<const char*>(data), size);
  auto newline = text.find('\n');
  std::string link = text.substr(0, newline);
  std::string file = newline == std::string::npos ? "" : text.substr(newline + 1);
  std::ofstream(host.app.root() / "www" / "ul.json", std::ios::binary | std::ios::trunc) << file;

  auto links = std::make_shared<tvl::TULPlugin>();
  links->setViewController(host.controller.get());
  links->setCommandDelegate(host.controller->commandDelegate());
  auto hosts = links->getSupportedHostsFromPreferences();
  if (links->handleUserActivity({tvl::UserActivityTypeBrowsingWeb, link}) && hosts) {
    for (const auto& known : *hosts) {
      links->performAction("jsSubscribeForEvent:",
                           tvl::TVLInvokedUrlCommand(tvl::json::array({known.event()}), "cb",
                                                     "UniversalLinks", "jsSubscribeForEvent"));
      for (const auto& path : known.paths())
        links->performAction("jsSubscribeForEvent:",
                             tvl::TVLInvokedUrlCommand(tvl::json::array({path.event()}), "cb",
                                                       "UniversalLinks", "jsSubscribeForEvent"));
    }
  }
  tvl::fuzz::endInput(host);
  return 0;
}
