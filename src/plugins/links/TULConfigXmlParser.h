#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "plugins/links/TULHost.h"
#include "runtime/TVLXMLParser.h"

namespace tvl {

class Bundle;

// The application's config.xml, or nothing when the bundle has none.
std::optional<std::filesystem::path> pathToTavolinConfigXml(const Bundle* bundle);

// Reads the hosts of the links block of config.xml. A reader is used once.
class TULConfigXmlParser : public TVLXMLParserDelegate {
 public:
  // Nothing (and a log line) when the document cannot be read; hosts completed before an
  // error in the document stand.
  static std::optional<std::vector<TULHost>> parse(const Bundle* bundle);
  std::optional<std::vector<TULHost>> parseConfig(const Bundle* bundle);

  void didStartElement(const std::string& name, const TVLXMLAttributes& attributes) override;
  void didEndElement(const std::string& name) override;

 private:
  void processHostTag(const TVLXMLAttributes& attributes);
  void processPathTag(const TVLXMLAttributes& attributes);

  std::vector<TULHost> hostsList_;
  // Once the block has started, hosts anywhere later in the document count.
  bool isInsideMainTag_ = false;
  std::optional<TULHost> processedHost_;
};

}  // namespace tvl
