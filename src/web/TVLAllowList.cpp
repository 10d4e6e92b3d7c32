/*
 * Splits allow-list entries into scheme, host, port and path, keeps them as compiled patterns, and
 * decides whether a URL is covered by one. addAllowListEntry fills the two members that
 * URLIsAllowed relies on: the patterns and the set of schemes the entries name. A URL must pass
 * the host and scheme checks before a pattern is tried, and one matching pattern is then enough.
 */
#include "web/TVLAllowList.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/MainThread.h"
#include "platform/Text.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

bool isWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ftps";
}

// An IPv6 literal stands in brackets; the groups keep their numbers either way.
const TVLRegex& entryExpression() {
  static const TVLRegex expression = *TVLRegex::compile(
      "^((\\*|[A-Za-z-]+):/?/?)?((\\[[0-9A-Fa-f:.]+\\]|(\\*\\.)?[^*/:]+)|\\*)?(:(\\d+))?(/.*)?");
  return expression;
}

// The characters of a DNS name or an IP address. The web view reads a host that holds any other
// ("good.com;.evil.com") otherwise than this URL's reading may, so no entry covers it.
bool isPlainHost(const std::string& host) {
  bool ipv6 = host.find(':') != std::string::npos;
  std::string_view allowed = ipv6 ? "0123456789abcdefABCDEF:." : "-._";
  // An empty host passes, so a file: URL without one still reaches the patterns.
  return std::all_of(host.begin(), host.end(), [&](char c) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return (alnum && !ipv6) || allowed.find(c) != std::string_view::npos;
  });
}

std::string authorityHost(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

bool isOctetOrWildcard(const std::string& part) {
  if (part == "*") return true;
  // The length limit keeps std::stoi below from overflowing; "256" gets past it and fails the
  // range check instead.
  if (part.empty() || part.size() > 3) return false;
  for (char c : part)
    if (c < '0' || c > '9') return false;
  return std::stoi(part) <= 255;
}

}  // namespace

TVLAllowList::TVLAllowList(const std::vector<std::string>& entries) {
  for (const auto& entry : entries) addAllowListEntry(entry);
}

void TVLAllowList::addAllowListEntry(const std::string& entry) {
  if (!allowList_) return;
  if (entry == "*") {
    TVLLog("Unlimited access to network resources");
    allowList_.reset();
    permittedSchemes_.reset();
    return;
  }
  auto groups = entryExpression().lookingAtGroups(entry);
  if (!groups) return;
  auto scheme = (*groups)[2];
  auto host = (*groups)[3];
  auto port = (*groups)[7];
  auto path = (*groups)[8];
  if ((scheme == "file" || scheme == "content") && !host) host = "*";
  if (scheme) {
    allowList_->emplace_back(scheme, host, port, path);
  } else {
    // An entry without a scheme, such as "example.com", becomes two patterns and so covers http
    // and https but not ftp.
    allowList_->emplace_back("http", host, port, path);
    allowList_->emplace_back("https", host, port, path);
  }
  if (permittedSchemes_ && scheme) {
    if (*scheme == "*") {
      permittedSchemes_.reset();
    } else {
      permittedSchemes_->insert(*scheme);
    }
  }
}

bool TVLAllowList::schemeIsAllowed(const std::string& scheme) const {
  TVL_ASSERT_MAIN_THREAD();
  if (isWebScheme(scheme)) return true;
  return !permittedSchemes_ || permittedSchemes_->count(scheme) > 0;
}

bool TVLAllowList::URLIsAllowed(const URL& url, bool logFailure) const {
  TVL_ASSERT_MAIN_THREAD();
  if (!allowList_) return true;
  std::string scheme = asciiLowercase(url.scheme());
  if (isPlainHost(url.host()) && schemeIsAllowed(scheme)) {
    if (isWebScheme(scheme)) {
      // Lets entries written for tvl-default-scheme cover web URLs too, whatever their port or
      // query, which the rebuilt URL drops. The path is encoded again because path() is decoded.
      // The inner call recurses no further, as this scheme is not a web scheme.
      auto standIn = URL::parse(fmt::format("tvl-default-scheme://{}{}", authorityHost(url.host()),
                                            percentEncode(url.path(), URLCharacters::Path)));
      if (standIn && URLIsAllowed(*standIn, false)) return true;
    }
    for (const auto& pattern : *allowList_)
      if (pattern.matches(url)) return true;
  }
  if (logFailure) TVLLog("{}", errorStringForURL(url));
  return false;
}

std::string TVLAllowList::errorStringForURL(const URL& url) const {
  return fmt::format("ERROR allowList rejection: url='{}'", url.absoluteString());
}

bool TVLAllowList::isIPv4Address(const std::string& host) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = host.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(host.substr(start, dot - start));
  // The text after the last dot may be empty: "1.2.3." yields four parts and fails on the last.
  parts.push_back(host.substr(start));
  if (parts.size() != 4) return false;
  for (const auto& part : parts)
    if (!isOctetOrWildcard(part)) return false;
  return true;
}

}  // namespace tvl
