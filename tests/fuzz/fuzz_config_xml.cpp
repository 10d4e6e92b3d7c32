// config.xml documents as every reader of them sees them: features, params, preferences and
// content with the typed lookups, allow-navigation and allow-intent with the filter's lists,
// and the universal-links block.
#include <cstdint>
#include <string>

#include "plugins/links/TULConfigXmlParser.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLLog.h"
#include "web/TVLIntentAndNavigationFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = (tvl::TVLSetLogSink([](const std::string&) {}), true);
  (void)silenced;
  std::string text(reinterpret_cast<const char*>(data), size);

  tvl::TVLConfigParser parser;
  tvl::TVLXMLParser::parseText(text, parser);
  for (const auto& [key, value] : parser.settings.values()) {
    parser.settings.tavolinBoolSettingForKey(key, true);
    parser.settings.tavolinFloatSettingForKey(key, 1.5);
  }

  tvl::TVLIntentAndNavigationFilter filter;
  filter.parserDidStartDocument();
  tvl::TVLXMLParser::parseText(text, filter);
  filter.parserDidEndDocument();
  for (const char* link : {"https://example.com/a?b#c", "tel:123", "app://localhost/x"})
    filter.filterUrl(*tvl::URL::parse(link));

  tvl::TULConfigXmlParser links;
  tvl::TVLXMLParser::parseText(text, links);
  return 0;
}
