/*
 * Builds the host list while the XML parser walks the document. Control enters at parse, which
 * makes a fresh reader; parseFile then calls back for each start and end tag, and these callbacks
 * share processedHost_: a host's start tag fills it, path tags add rules to it and the end tag
 * copies it into hostsList_. Until the main tag has been seen, host and path tags are ignored.
 */
#include "plugins/links/TULConfigXmlParser.h"

#include <fstream>

#include "platform/Bundle.h"
#include "plugins/links/TULXmlTags.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

bool isAnyPath(const std::string& url) {
  return url == "*" || url == ".*";
}

}  // namespace

std::optional<std::filesystem::path> pathToTavolinConfigXml(const Bundle* bundle) {
  return bundle ? bundle->pathForResource("config", "xml") : std::nullopt;
}

std::optional<std::vector<TULHost>> TULConfigXmlParser::parse(const Bundle* bundle) {
  TULConfigXmlParser parser;
  return parser.parseConfig(bundle);
}

std::optional<std::vector<TULHost>> TULConfigXmlParser::parseConfig(const Bundle* bundle) {
  auto path = pathToTavolinConfigXml(bundle);
  // The trial opening tells an unreadable document, which yields nothing, from one without hosts,
  // which yields an empty list.
  if (!path || !std::ifstream(*path)) {
    TVLLog("Failed to initialize XML parser.");
    return std::nullopt;
  }
  hostsList_.clear();
  isInsideMainTag_ = false;
  TVLXMLParser::parseFile(*path, *this);
  return hostsList_;
}

void TULConfigXmlParser::didStartElement(const std::string& name,
                                         const TVLXMLAttributes& attributes) {
  if (name == TULXmlTags::MainTag) {
    isInsideMainTag_ = true;
  } else if (isInsideMainTag_ && name == TULXmlTags::HostTag) {
    processHostTag(attributes);
  } else if (isInsideMainTag_ && name == TULXmlTags::PathTag) {
    processPathTag(attributes);
  }
}

void TULConfigXmlParser::didEndElement(const std::string& name) {
  if (isInsideMainTag_ && name == TULXmlTags::HostTag && processedHost_) {
    hostsList_.push_back(*processedHost_);
  }
}

void TULConfigXmlParser::processHostTag(const TVLXMLAttributes& attributes) {
  // The previous host is replaced whole, so none of its rules or events carry over.
  processedHost_.emplace(TVLXMLAttribute(attributes, TULXmlTags::HostNameAttribute),
                         TVLXMLAttribute(attributes, TULXmlTags::HostSchemeAttribute),
                         TVLXMLAttribute(attributes, TULXmlTags::HostEventAttribute));
}

void TULConfigXmlParser::processPathTag(const TVLXMLAttributes& attributes) {
  auto url = TVLXMLAttribute(attributes, TULXmlTags::PathUrlAttribute);
  auto event = TVLXMLAttribute(attributes, TULXmlTags::PathEventAttribute);
  if (!url || !processedHost_) return;
  // A catch-all path names the event of links that no rule claims; rules read after it
  // copy that event.
  if (isAnyPath(*url)) {
    if (event) processedHost_->setEvent(*event);
    return;
  }
  // With host event "a", then a path "/x", a "*" with event "b" and a path "/y", "/x" reports "a"
  // and "/y" reports "b".
  processedHost_->addPath(TULPath(*url, event.value_or(processedHost_->event())));
}

}  // namespace tvl
