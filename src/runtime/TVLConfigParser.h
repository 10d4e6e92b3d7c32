#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/TVLSettings.h"
#include "runtime/TVLXMLParser.h"

namespace tvl {

// Reads config.xml: the service-to-class map, the start-up plugins, the preferences and the
// start page.
class TVLConfigParser : public TVLXMLParserDelegate {
 public:
  void didStartElement(const std::string& name, const TVLXMLAttributes& attributes) override;
  void didEndElement(const std::string& name) override;
  void parseErrorOccurred(const TVLXMLError& error) override { parseError = error; }

  std::map<std::string, std::string> pluginsDict;
  // Lower-cased feature name → the service module that holds its class, relative to the
  // application folder.
  std::map<std::string, std::string> libraries;
  TVLSettings settings;
  std::optional<std::string> startPage;
  std::vector<std::string> startupPluginNames;
  // Where the document stopped being readable, when it did.
  std::optional<TVLXMLError> parseError;
  // Elements that no part of the host reads (a misspelt "contnet"), with their lines; elements
  // with a namespace prefix belong to other tools and are not listed.
  std::vector<std::pair<std::string, int>> unknownElements;

 private:
  void readParam(const TVLXMLAttributes& attributes);

  std::optional<std::string> featureName_;
};

}  // namespace tvl
