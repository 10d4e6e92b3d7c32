#pragma once

namespace tvl {

// Element and attribute names of the links block of config.xml.
struct TULXmlTags {
  static constexpr const char* MainTag = "universal-links";
  static constexpr const char* HostTag = "host";
  static constexpr const char* HostSchemeAttribute = "scheme";
  static constexpr const char* HostNameAttribute = "name";
  static constexpr const char* HostEventAttribute = "event";
  static constexpr const char* PathTag = "path";
  static constexpr const char* PathUrlAttribute = "url";
  static constexpr const char* PathEventAttribute = "event";
};

}  // namespace tvl
