/*
 * Compiles the parts of one allow-list entry and matches URLs against them. The constructor turns
 * scheme, host and path into expressions through regexFromPattern and compilePart, and the port
 * into a number; matches then requires each part that is set to accept the URL. Scheme and host
 * ignore case, while the path is case-sensitive.
 */
#include "web/TVLAllowListPattern.h"

#include <charconv>
#include <climits>

namespace tvl {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is never scanned again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The leading decimal number of the text, saturated like the platform's integer reading.
int integerValue(const std::string& text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "99999999999" fits a long long but exceeds INT_MAX, while a much longer
  // number is out of range for from_chars itself, which then leaves value at 0.
  if (error == std::errc::result_out_of_range || value > INT_MAX) return INT_MAX;
  return error == std::errc() ? static_cast<int>(value) : 0;
}

// URLs answer an IPv6 host without its brackets.
std::string unbracketed(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

std::string TVLAllowListPattern::regexFromPattern(const std::string& pattern, bool allowWildcards) {
  std::string regex = TVLRegex::escapedPattern(pattern);
  if (allowWildcards) {
    regex = replaceAll(regex, "\\*", ".*");
    const std::string trailing = "\\/.*";
    if (endsWith(regex, trailing)) {
      regex.resize(regex.size() - trailing.size());
      regex += "(\\/.*)?";
    }
  }
  // "$" would also match before a final line break, which a decoded path may end with.
  return regex + "\\z";
}

TVLAllowListPattern::Part TVLAllowListPattern::compilePart(const std::string& source,
                                                           bool caseInsensitive) {
  return Part{true, TVLRegex::compile(source, TVLRegex::Options{caseInsensitive})};
}

bool TVLAllowListPattern::Part::matches(const std::string& text) const {
  return !present || (regex && regex->lookingAt(text));
}

TVLAllowListPattern::TVLAllowListPattern(const std::optional<std::string>& scheme,
                                         const std::optional<std::string>& host,
                                         const std::optional<std::string>& port,
                                         const std::optional<std::string>& path) {
  if (scheme && *scheme != "*") scheme_ = compilePart(regexFromPattern(*scheme, false), true);
  if (host && *host != "*") {
    if (host->rfind("*.", 0) == 0) {
      // "*.example.com" covers example.com itself and a.b.example.com, but not badexample.com,
      // since the optional prefix must end in a dot.
      host_ = compilePart("([a-z0-9_.-]*\\.)?" + regexFromPattern(host->substr(2), false), true);
    } else {
      host_ = compilePart(regexFromPattern(unbracketed(*host), false), true);
    }
  }
  if (port && *port != "*") port_ = integerValue(*port);
  if (path && *path != "/*") path_ = compilePart(regexFromPattern(*path, true), false);
}

bool TVLAllowListPattern::matches(const URL& url) const {
  if (!scheme_.matches(url.scheme())) return false;
  if (host_.present) {
    std::string host = url.host();
    if (host.empty() || !host_.matches(host)) return false;
  }
  // A URL that reports no port fails an entry that names one.
  if (port_ && url.port() != port_) return false;
  return path_.matches(url.path());
}

}  // namespace tvl
