/*
 * Turns a JSON document into host objects in file order. Text is read whole and parsed without
 * exceptions, and each host is built before its rules because a rule without its own event copies
 * the host's. A missing key and a value of another type look the same to both parsing methods.
 */
#include "plugins/links/TULConfigJsonParser.h"

#include <fstream>
#include <sstream>

namespace tvl {

namespace {

std::optional<std::string> stringValue(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

std::optional<std::vector<TULHost>> TULConfigJsonParser::parseConfig(
    const std::filesystem::path& path) {
  auto text = readFile(path);
  if (!text || text->empty()) return std::nullopt;
  // The false argument makes malformed text yield a discarded value instead of throwing; that
  // value is not an array, so the next check rejects it.
  json document = json::parse(*text, nullptr, false);
  if (!document.is_array()) return std::nullopt;
  std::vector<TULHost> hosts;
  for (const auto& entry : document) {
    if (!entry.is_object()) continue;
    TULHost host(stringValue(entry, "host"), stringValue(entry, "scheme"),
                 stringValue(entry, "event"));
    auto paths = entry.find("path");
    if (paths != entry.end()) host.addAllPaths(parsePathsFromJson(*paths, host));
    hosts.push_back(std::move(host));
  }
  return hosts;
}

std::vector<TULPath> TULConfigJsonParser::parsePathsFromJson(const json& paths,
                                                             const TULHost& host) {
  std::vector<TULPath> rules;
  if (!paths.is_array()) return rules;
  for (const auto& entry : paths) {
    if (!entry.is_object()) continue;
    auto url = stringValue(entry, "url");
    if (!url || *url == "*" || *url == ".*") continue;
    // With host event "open", an entry {"url": "/a"} becomes a rule for "/a" reported as "open".
    rules.emplace_back(*url, stringValue(entry, "event").value_or(host.event()));
  }
  return rules;
}

}  // namespace tvl
