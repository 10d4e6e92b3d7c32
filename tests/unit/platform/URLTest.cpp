/*
 * Checks the URL type: parsing into components, resolving references against a base, building file
 * URLs from paths, and percent-encoding. Parsing yields an empty optional on bad input, so the
 * tests check the result before reading components from it.
 */
#include <gtest/gtest.h>

#include "platform/URL.h"

namespace tvl {
namespace {

TEST(URL, ParsesAbsoluteURLsIntoComponents) {
  auto url = URL::parse("https://Example.com:8443/a%20b/c.tar.gz?x=1&y=%2F#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "Example.com");
  EXPECT_EQ(url->port(), 8443);
  // path() is decoded and encodedPath() is not, while the query stays encoded: %2F in it is not
  // turned into a slash.
  EXPECT_EQ(url->path(), "/a b/c.tar.gz");
  EXPECT_EQ(url->encodedPath(), "/a%20b/c.tar.gz");
  EXPECT_EQ(url->query(), "x=1&y=%2F");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_EQ(url->lastPathComponent(), "c.tar.gz");
  EXPECT_EQ(url->pathExtension(), "gz");
  EXPECT_FALSE(url->isFileURL());

  auto bare = URL::parse("app://localhost");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->port());
  EXPECT_FALSE(bare->query());
  EXPECT_FALSE(bare->fragment());
  for (const char* bad : {"", "no scheme", "/just/a/path", "http://[::1"})
    EXPECT_FALSE(URL::parse(bad)) << bad;
}

TEST(URL, ResolvesRelativeReferences) {
  struct Case {
    const char* base;
    const char* relative;
    const char* expected;
  };
  // A reference replaces the base from the first component it carries: "?a=1#top" keeps the path,
  // and "../d" against /a/b/c starts in /a/b/, goes up to /a/ and gives /a/d. The colon in
  // "?error=ERROR:%20x" must not be taken for the end of a scheme.
  const Case cases[] = {
      {"file:///app/www/index.html", "?a=1#top", "file:///app/www/index.html?a=1#top"},
      {"file:///app/www/index.html", "#top", "file:///app/www/index.html#top"},
      {"https://h/a/b/c", "../d", "https://h/a/d"},
      {"https://h/a/b/c", "/root", "https://h/root"},
      {"https://h/a/b/c", "other://x/y", "other://x/y"},
      {"https://h/e?old=1", "?error=ERROR:%20x", "https://h/e?error=ERROR:%20x"},
  };
  for (const auto& c : cases) {
    auto resolved = URL::resolve(c.relative, *URL::parse(c.base));
    ASSERT_TRUE(resolved) << c.relative;
    EXPECT_EQ(resolved->absoluteString(), c.expected);
  }
}

TEST(URL, MakesFileURLsThatKeepEveryCharacterOfThePath) {
  // Here # and ? are ordinary file name characters; left unencoded, they would start a fragment
  // and a query.
  auto url = URL::fileURLWithPath("/tmp/a b/#1?/é.html");
  EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/%231%3F/%C3%A9.html");
  EXPECT_TRUE(url.isFileURL());
  EXPECT_EQ(url.path(), "/tmp/a b/#1?/é.html");
  EXPECT_EQ(url.appendingPathComponent("x y").path(), "/tmp/a b/#1?/é.html/x y");
  // The slash before the removed component stays.
  EXPECT_EQ(URL::fileURLWithPath("/a/b/c").deletingLastPathComponent().path(), "/a/b/");
}

TEST(URL, PercentEncodesPerComponentAndDecodesStrictly) {
  // The set to escape depends on the component: a path keeps & and = but escapes ?, a query value
  // does the opposite, and a fragment escapes # but keeps ?.
  EXPECT_EQ(percentEncode("a b'/?#&=%", URLCharacters::Path), "a%20b'/%3F%23&=%25");
  EXPECT_EQ(percentEncode("a b&=?", URLCharacters::QueryValue), "a%20b%26%3D?");
  EXPECT_EQ(percentEncode("a#b?", URLCharacters::Fragment), "a%23b?");
  EXPECT_EQ(percentDecode("a%20b%2F%C3%A9"), "a b/é");
  // Decoding refuses the whole text, rather than passing part of it through, on a malformed
  // escape, invalid UTF-8 or an encoded NUL.
  EXPECT_FALSE(percentDecode("%zz"));
  EXPECT_FALSE(percentDecode("%ff"));  // not UTF-8
  EXPECT_FALSE(percentDecode("a%00b"));
}

TEST(URL, EncodesWhatAURLMayNotCarryBeforeParsing) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  // Valid escapes stay as they are, while a % without two hex digits becomes %25. The first #
  // starts the fragment, so a second one becomes %23. Brackets stay in an IPv6 host but are
  // escaped in a query. A malformed scheme or port is not repaired and gives no URL. The explicit
  // length 12 keeps the trailing NUL in the text: ten characters, a newline and the NUL.
  const Case cases[] = {
      {"myapp://item/1?q=a%20b#top", "myapp://item/1?q=a%20b#top"},
      {R"(myapp://x/a b?q="1"&p=\#f#g)", "myapp://x/a%20b?q=%221%22&p=%5C#f%23g"},
      {"myapp://x/caf\xc3\xa9/%zz/100%", "myapp://x/caf%C3%A9/%25zz/100%25"},
      {"myapp://[::1]:80/<a>?[b]", "myapp://[::1]:80/%3Ca%3E?%5Bb%5D"},
      {"mailto:ann lee@example.com", "mailto:ann%20lee@example.com"},
      {std::string("myapp://x/\n\0", 12), "myapp://x/%0A%00"},
      {"", std::nullopt},
      {"not a url", std::nullopt},
      {"not a url: really", std::nullopt},
      {"1app://x", std::nullopt},
      {"my\tapp://x", std::nullopt},
      {"myapp://x:port/", std::nullopt},
  };
  for (const auto& c : cases) {
    auto url = URL::parseEncodingInvalidCharacters(c.text);
    EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace tvl
