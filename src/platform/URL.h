#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl {

// One item of a query: "name=value", or a bare "name" without a value.
struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;
};

// An absolute URL, RFC 3986. Components are kept as written (percent-encoded) except `path()`,
// which answers the decoded path.
class URL {
 public:
  static std::optional<URL> parse(const std::string& text);
  // `parse` of the text with what a URL may not carry as it is (blanks, quotes, backslashes,
  // bytes beyond ASCII, a "%" that starts no escape, a second "#") percent-encoded first, each
  // as its component requires.
  static std::optional<URL> parseEncodingInvalidCharacters(const std::string& text);
  // `text` taken relative to `base` (a full URL in `text` stands as it is).
  static std::optional<URL> resolve(const std::string& text, const URL& base);
  static URL fileURLWithPath(const std::string& path);

  const std::string& absoluteString() const { return text_; }
  std::string scheme() const;
  std::string host() const;
  std::optional<int> port() const;
  // "scheme://host[:port]", lower-cased, as the origins of documents are compared.
  std::string origin() const;
  std::string path() const;
  std::string encodedPath() const;
  // The decoded path as written, before the scheme's normalisation: "https://a.com" answers ""
  // where `path()` answers "/".
  std::string writtenPath() const;
  std::optional<std::string> query() const;
  std::optional<std::string> fragment() const;
  // The query split at "&" into items, names and values percent-decoded ("+" stays as it is);
  // empty pieces give no item.
  std::vector<URLQueryItem> queryItems() const;
  std::string lastPathComponent() const;
  std::string pathExtension() const;
  bool isFileURL() const;

  URL appendingPathComponent(const std::string& component) const;
  URL deletingLastPathComponent() const;

  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  explicit URL(std::string text) : text_(std::move(text)) {}
  struct Parts;
  Parts parts() const;

  std::string text_;
};

// The characters each URL component may carry unescaped (besides letters and digits).
enum class URLCharacters { Path, Fragment, Query, QueryValue };

std::string percentEncode(const std::string& text, URLCharacters allowed);
// Nothing when an escape is malformed or the result is not UTF-8.
std::optional<std::string> percentDecode(const std::string& text);

}  // namespace tvl
