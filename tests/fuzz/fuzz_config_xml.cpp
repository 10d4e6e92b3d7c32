// config.xml documents: features, params, preferences and content, then the typed lookups.
#include <cstdint>
#include <string>

#include "runtime/TVLConfigParser.h"
#include "runtime/TVLLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = (tvl::TVLSetLogSink([](const std::string&) {}), true);
  (void)silenced;
  tvl::TVLConfigParser parser;
  tvl::TVLXMLParser::parseText(std::string(reinterpret_cast<const char*>(data), size), parser);
  for (const auto& [key, value] : parser.settings.values()) {
    parser.settings.tavolinBoolSettingForKey(key, true);
    parser.settings.tavolinFloatSettingForKey(key, 1.5);
  }
  return 0;
}
