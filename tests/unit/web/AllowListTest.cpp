/*
 * Checks which URLs an allow list covers, and how its entries are turned into patterns. Most rules
 * sit in one table of entries, URL and expected answer, which a parameterised test runs through a
 * list built afresh for each row. The separate tests below it look at what the table cannot show:
 * the list's stored schemes and patterns, what gets logged, the regular expression text and the
 * IPv4 check. An absent list and an empty one are opposites here: the first allows everything, the
 * second nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "web/TVLAllowList.h"

namespace tvl {
namespace {

// Passing false keeps refusals out of the log. A URL that does not parse fails the test and counts
// as refused, so the optional is not dereferenced when empty.
bool allowed(const TVLAllowList& list, const std::string& url) {
  auto parsed = URL::parse(url);
  EXPECT_TRUE(parsed) << url;
  return parsed && list.URLIsAllowed(*parsed, false);
}

struct Case {
  std::vector<std::string> entries;
  std::string url;
  bool allowed;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then name the URL instead of dumping the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.url;
}

class AllowListCases : public testing::TestWithParam<Case> {};

TEST_P(AllowListCases, AnswersWhetherTheURLIsCovered) {
  const Case& c = GetParam();
  TVLAllowList list(c.entries);
  EXPECT_EQ(allowed(list, c.url), c.allowed) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AllowListCases,
    testing::Values(Case{{"*"}, "custom://anything/at/all", true},
                    Case{{"*", "https://only.example.com"}, "ftp://other.org/", true},
                    Case{{}, "https://example.com/", false},
                    Case{{"example.com"}, "https://example.com/a", true},
                    Case{{"example.com"}, "http://example.com/a", true},
                    Case{{"example.com"}, "ftp://example.com/a", false},
                    Case{{"example.com"}, "https://sub.example.com/", false},
                    Case{{"https://*.example.com/*"}, "https://example.com", true},
                    Case{{"https://*.example.com/*"}, "https://a.b.example.com/x", true},
                    Case{{"https://*.example.com/*"}, "HTTPS://EXAMPLE.COM/", true},
                    Case{{"https://*.example.com/*"}, "https://badexample.com/", false},
                    Case{{"https://example.com/docs/*"}, "https://example.com/docs", true},
                    Case{{"https://example.com/docs/*"}, "https://example.com/docs/", true},
                    Case{{"https://example.com/docs/*"}, "https://example.com/docs/a/b", true},
                    Case{{"https://example.com/docs/*"}, "https://example.com/docsx", false},
                    Case{{"https://example.com/docs/*"}, "https://example.com/Docs/a", false},
                    Case{{"https://example.com:8443/*"}, "https://example.com:8443/x", true},
                    Case{{"https://example.com:8443/*"}, "https://example.com/x", false},
                    Case{{"https://example.com:8443/*"}, "https://example.com:9443/x", false},
                    Case{{"file://"}, "file:///var/app/www/index.html", true},
                    Case{{"app://"}, "app://localhost/any/path.html", true},
                    Case{{"app://"}, "other://localhost/", false},
                    Case{{"*://example.com/*"}, "ftp://example.com/x", true},
                    Case{{"*://example.com/*"}, "custom://example.com/x", true},
                    Case{{"*://example.com/*"}, "custom://other.com/x", false},
                    Case{{"tvl-default-scheme://example.com/*"}, "http://example.com/a", true},
                    Case{{"tvl-default-scheme://example.com/*"}, "ftps://example.com/a", true},
                    Case{{"tvl-default-scheme://example.com/*"}, "https://other.com/a", false},
                    Case{{"MyApp://*"}, "myapp://x", false}, Case{{"tel:*"}, "tel:+15551234", true},
                    // Dots of the entry stand for themselves, not for any character.
                    Case{{"https://ex.com/*"}, "https://exxcom/", false},
                    Case{{"https://example.com/a.html"}, "https://example.com/aXhtml", false},
                    // Hosts as the web view reads them: ";" does not end one.
                    Case{{"https://good.com/*"}, "https://good.com;.evil.com/x", false},
                    Case{{"https://*.good.com/*"}, "https://a.good.com;.evil.com/x", false},
                    Case{{"good.com"}, "https://good.com%2eevil.com/", false},
                    // An encoded line break after the path is no end of it.
                    Case{{"https://example.com/index.html"}, "https://example.com/index.html%0A", false},
                    Case{{"https://example.com/index.html"}, "https://example.com/index.html", true},
                    Case{{"https://example.com/docs/*"}, "https://example.com/docs%0A", false},
                    Case{{"http://[::1]:8080/*"}, "http://[::1]:8080/x", true},
                    Case{{"http://[::1]:8080/*"}, "http://[::2]:8080/x", false},
                    Case{{"http://[::1]:8080/*"}, "http://[::1]:8081/x", false},
                    Case{{"[::1]"}, "https://[::1]/x", true},
                    Case{{"https://*.example.com/*"}, "https://a_b.example.com/x", true},
                    Case{{"https://a_b.example.com/*"}, "https://a_b.example.com/x", true}));

TEST(AllowList, UnlimitedEntryLogsOnceAndIgnoresLaterEntries) {
  test::LogCapture log;
  // The second "*" must not log again, and the entry after it must not bring a limit back.
  TVLAllowList list({"*", "*", "https://example.com"});
  // No value means no limit. An empty list would still be a limit, and refuse.
  EXPECT_FALSE(list.allowList().has_value());
  EXPECT_FALSE(list.permittedSchemes().has_value());
  EXPECT_EQ(log.count("Unlimited access to network resources"), 1);
}

TEST(AllowList, KeepsTheSchemesAsWritten) {
  TVLAllowList list({"tvl-default-scheme://example.com/*", "MyApp://*", "example.org"});
  ASSERT_TRUE(list.permittedSchemes());
  // The scheme-less entry adds nothing to this set, although it does add patterns.
  EXPECT_EQ(*list.permittedSchemes(), (std::set<std::string>{"MyApp", "tvl-default-scheme"}));
  // The default-scheme entry stands for a group of schemes, so ftps passes without being listed.
  // "myapp" fails because "MyApp" is compared as written.
  EXPECT_TRUE(list.schemeIsAllowed("ftps"));
  EXPECT_FALSE(list.schemeIsAllowed("myapp"));
  // One pattern each from the first two entries and two from example.org make 4.
  EXPECT_EQ(list.allowList()->size(), 4u);  // the scheme-less entry gives http and https
}

TEST(AllowList, LogsRejectionsOnlyWhenAsked) {
  test::LogCapture log;
  TVLAllowList list({"https://other.com"});
  // Dereferenced without a check, which is fine only because the literal is a valid URL.
  auto url = *URL::parse("https://example.com/x");
  EXPECT_FALSE(list.URLIsAllowed(url, false));
  EXPECT_TRUE(log.lines().empty());
  // Leaving out the second argument turns logging on; the answer is the same either way.
  EXPECT_FALSE(list.URLIsAllowed(url));
  EXPECT_TRUE(log.contains("ERROR allowList rejection: url='https://example.com/x'"));
}

TEST(AllowList, RegexFromPatternEscapesAndExpandsWildcards) {
  // The expected regex is \/docs(\/.*)?\z: the slash before the star moves into the optional
  // group, which is why "/docs" alone matches.
  EXPECT_EQ(TVLAllowListPattern::regexFromPattern("/docs/*", true), "\\/docs(\\/.*)?\\z");
  // With false the star is an ordinary character and is escaped. The closing \z ties the match to
  // the very end of the text, so a trailing line break is not tolerated.
  EXPECT_EQ(TVLAllowListPattern::regexFromPattern("a*b", false), "a\\*b\\z");
  EXPECT_EQ(TVLAllowListPattern::regexFromPattern("a.b", true), "a\\.b\\z");
}

TEST(AllowList, RecognisesIPv4Addresses) {
  // Four parts are required, each a star or a number up to 255; 256, three parts or five parts
  // fail.
  EXPECT_TRUE(TVLAllowList::isIPv4Address("10.0.*.255"));
  EXPECT_TRUE(TVLAllowList::isIPv4Address("127.0.0.1"));
  EXPECT_FALSE(TVLAllowList::isIPv4Address("256.1.1.1"));
  EXPECT_FALSE(TVLAllowList::isIPv4Address("1.2.3"));
  EXPECT_FALSE(TVLAllowList::isIPv4Address("1.2.3.4.5"));
  EXPECT_FALSE(TVLAllowList::isIPv4Address("a.b.c.d"));
}

}  // namespace
}  // namespace tvl
