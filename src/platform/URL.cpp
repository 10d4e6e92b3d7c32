/*
 * Parses, takes apart and rebuilds absolute URLs on top of GLib's GUri. A URL object holds just
 * its text; the accessors parse that text anew when asked, mainly through parts(), so no cached
 * component can go stale, but reading several components costs several parses. Components stay
 * percent-encoded until an accessor such as path() or queryItems() decodes them. New URLs come
 * from checked or repaired text, from a file path, from resolving against a base or from building
 * out of changed parts.
 */
#include "platform/URL.h"

#include <glib.h>

#include <algorithm>
#include <string_view>

#include "GOwned.h"
#include "GRef.h"
#include "platform/Text.h"

namespace tvl {

namespace {

using UriHandle = GRef<GUri>;

// Strict: the relaxed reading ends a host at ";", where the web view's host goes on.
constexpr GUriFlags kParseFlags = GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);

// GLib answers null for an absent part, from which a std::string must not be built.
std::string text(const char* s) { return s ? s : ""; }

UriHandle parseUri(const std::string& s) {
  return UriHandle::adopt(g_uri_parse(s.c_str(), kParseFlags, nullptr));
}

// A query value leaves out "&", "=" and "+", which would split the item or be read as a blank by
// form decoders. "%" is in no list, so it is escaped too.
const char* allowedCharacters(URLCharacters allowed) {
  switch (allowed) {
    case URLCharacters::Path: return "-._~!$&'()*+,;=:@/";
    case URLCharacters::Fragment: return "-._~!$&'()*+,;=:@/?";
    case URLCharacters::Query: return "-._~!$&'()*+,;=:@/?";
    case URLCharacters::QueryValue: return "-._~!$'()*,;:@/?";
  }
  return "";
}

// The parts of a URL after its scheme, in the order they come.
enum class Component { Authority, Path, Query, Fragment };

// The component that `c` opens when it stands in `current` unescaped, if it opens one.
std::optional<Component> componentOpenedBy(char c, Component current) {
  // Delimiters only lead forward: a "?" in a query or a second "#" opens nothing and is left to
  // mayStandAsIs, which keeps the first and rejects the second.
  if (c == '#' && current != Component::Fragment) return Component::Fragment;
  if (c == '?' && (current == Component::Authority || current == Component::Path))
    return Component::Query;
  if (c == '/' && current == Component::Authority) return Component::Path;
  return std::nullopt;
}

// Unreserved characters, sub-delimiters, ":" and "@" may stand in every component.
bool mayStandAsIs(char c, Component component) {
  if (g_ascii_isalnum(c) || std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos)
    return true;
  switch (component) {
    // Brackets enclose an IPv6 host, as in "[::1]".
    case Component::Authority: return c == '[' || c == ']';
    case Component::Path: return c == '/';
    case Component::Query:
    case Component::Fragment: return c == '/' || c == '?';
  }
  return false;
}

// A letter, then letters, digits, "+", "-" and ".".
bool isScheme(std::string_view text) {
  if (text.empty() || !g_ascii_isalpha(text[0])) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

bool startsEscape(const std::string& s, std::size_t at) {
  return s[at] == '%' && at + 2 < s.size() && g_ascii_isxdigit(s[at + 1]) &&
         g_ascii_isxdigit(s[at + 2]);
}

}  // namespace

struct URL::Parts {
  std::string scheme, host, path;
  // -1 stands for no port, as in GLib.
  int port = -1;
  std::optional<std::string> query, fragment;
};

std::optional<URL> URL::parse(const std::string& s) {
  auto uri = parseUri(s);
  if (!uri) return std::nullopt;
  // The text is kept as given; GLib's reading just proves that it parses.
  return URL(s);
}

std::optional<URL> URL::parseEncodingInvalidCharacters(const std::string& s) {
  auto colon = s.find(':');
  if (colon == std::string::npos || !isScheme(std::string_view(s).substr(0, colon)))
    return std::nullopt;
  std::string encoded = s.substr(0, colon + 1);
  std::size_t at = colon + 1;
  // Without "//" the rest begins as a path, as in "data:" and "mailto:" URLs.
  Component component = Component::Path;
  if (s.compare(at, 2, "//") == 0) {
    encoded += "//";
    at += 2;
    component = Component::Authority;
  }
  constexpr std::string_view hex = "0123456789ABCDEF";
  for (; at < s.size(); ++at) {
    char c = s[at];
    if (auto opened = componentOpenedBy(c, component)) {
      component = *opened;
      encoded += c;
    } else if (startsEscape(s, at)) {
      // An escape already there is copied whole, or its "%" would become "%25"; the loop's own
      // step passes the third character.
      encoded.append(s, at, 3);
      at += 2;
    } else if (mayStandAsIs(c, component)) {
      encoded += c;
    } else {
      // Unsigned, since a byte beyond ASCII could be negative as a char and index outside `hex`.
      auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0xF];
    }
  }
  return parse(encoded);
}

std::optional<URL> URL::resolve(const std::string& relative, const URL& base) {
  auto baseUri = parseUri(base.text_);
  if (!baseUri) return std::nullopt;
  auto resolved =
      UriHandle::adopt(g_uri_parse_relative(baseUri.get(), relative.c_str(), kParseFlags, nullptr));
  if (!resolved) return std::nullopt;
  return URL(takeText(g_uri_to_string(resolved.get())));
}

URL URL::fileURLWithPath(const std::string& path) {
  // A relative path is taken from the current folder; written as it is, its first component
  // would become the URL's host.
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    absolute = takeText(g_get_current_dir()) + "/" + path;
  }
  // The encoding turns "?" and "#" in a file name into escapes, so they stay in the path.
  return URL("file://" + percentEncode(absolute, URLCharacters::Path));
}

URL::Parts URL::parts() const {
  Parts p;
  auto uri = parseUri(text_);
  // A text that does not parse gives empty parts and port -1.
  if (!uri) return p;
  p.scheme = text(g_uri_get_scheme(uri.get()));
  p.host = text(g_uri_get_host(uri.get()));
  p.path = text(g_uri_get_path(uri.get()));
  p.port = g_uri_get_port(uri.get());
  if (auto* q = g_uri_get_query(uri.get())) p.query = q;
  if (auto* f = g_uri_get_fragment(uri.get())) p.fragment = f;
  return p;
}

std::string URL::scheme() const { return parts().scheme; }
std::string URL::host() const { return parts().host; }
std::optional<int> URL::port() const {
  int port = parts().port;
  return port < 0 ? std::nullopt : std::optional<int>(port);
}
std::string URL::origin() const {
  std::string origin = asciiLowercase(scheme()) + "://" + asciiLowercase(host());
  if (auto number = port()) origin += ":" + std::to_string(*number);
  return origin;
}
std::string URL::encodedPath() const { return parts().path; }
std::string URL::path() const {
  auto encoded = encodedPath();
  // A malformed escape or a result that is not UTF-8 leaves the path encoded instead of failing.
  return percentDecode(encoded).value_or(encoded);
}
std::string URL::writtenPath() const {
  constexpr auto flags = GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  auto uri = UriHandle::adopt(g_uri_parse(text_.c_str(), flags, nullptr));
  std::string encoded = uri ? text(g_uri_get_path(uri.get())) : "";
  return percentDecode(encoded).value_or(encoded);
}
std::optional<std::string> URL::query() const { return parts().query; }
std::optional<std::string> URL::fragment() const { return parts().fragment; }
std::vector<URLQueryItem> URL::queryItems() const {
  std::vector<URLQueryItem> items;
  auto query = parts().query;
  if (!query) return items;
  auto decoded = [](const std::string& s) { return percentDecode(s).value_or(s); };
  std::size_t start = 0;
  // After a closing "&" `start` equals the size, and that last empty piece is skipped. After the
  // final piece it is size + 1, which ends the loop.
  while (start <= query->size()) {
    auto end = std::min(query->find('&', start), query->size());
    std::string piece = query->substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    // Split before decoding, at the first "=": "a=b%26c=d" gives "a" and "b&c=d". "a=" has an
    // empty value, "a" has none.
    auto equals = piece.find('=');
    if (equals == std::string::npos) {
      items.push_back({decoded(piece), std::nullopt});
    } else {
      items.push_back({decoded(piece.substr(0, equals)), decoded(piece.substr(equals + 1))});
    }
  }
  return items;
}

bool URL::isFileURL() const { return scheme() == "file"; }

// Closing slashes are dropped first, so "/a/b/" gives "b". The root stays "/", and an empty path
// gives empty text.
std::string URL::lastPathComponent() const {
  auto p = path();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : (p == "/" ? p : p.substr(slash + 1));
}

std::string URL::pathExtension() const {
  auto last = lastPathComponent();
  auto dot = last.rfind('.');
  // A leading dot belongs to the name and a closing one has nothing after it: ".profile" and "a."
  // have no extension, while "a.tar.gz" has "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return "";
  return last.substr(dot + 1);
}

URL URL::appendingPathComponent(const std::string& component) const {
  auto p = parts();
  std::string path = p.path;
  std::string addition = percentEncode(component, URLCharacters::Path);
  // A slash is added where the path lacks one, and those leading the addition are dropped: "/x"
  // plus "/y z" gives "/x/y%20z". A path after a host must begin with "/", which this also ensures
  // for an empty one.
  if (path.empty() || path.back() != '/') path += '/';
  while (!addition.empty() && addition.front() == '/') addition.erase(0, 1);
  path += addition;
  auto built = UriHandle::adopt(g_uri_build(kParseFlags, p.scheme.c_str(), nullptr,
                                            p.host.empty() ? nullptr : p.host.c_str(), p.port,
                                            path.c_str(), p.query ? p.query->c_str() : nullptr,
                                            p.fragment ? p.fragment->c_str() : nullptr));
  return URL(takeText(g_uri_to_string(built.get())));
}

URL URL::deletingLastPathComponent() const {
  // "." resolved against "/x/y" gives the folder "/x/". The base's query and fragment go, as the
  // reference has none.
  auto resolved = resolve(lastPathComponent().empty() ? ".." : ".", *this);
  return resolved ? *resolved : *this;
}

std::string percentEncode(const std::string& s, URLCharacters allowed) {
  // FALSE has bytes beyond ASCII escaped too. The input counts as plain text, so "%20" becomes
  // "%2520".
  return takeText(g_uri_escape_string(s.c_str(), allowedCharacters(allowed), FALSE));
}

std::optional<std::string> percentDecode(const std::string& s) {
  GCharPtr decoded(g_uri_unescape_string(s.c_str(), nullptr));
  if (!decoded) return std::nullopt;
  std::string result(decoded.get());
  // Well-formed escapes can still carry other bytes: "%FF" decodes, but is not UTF-8.
  if (!isValidUTF8(result)) return std::nullopt;
  return result;
}

}  // namespace tvl
