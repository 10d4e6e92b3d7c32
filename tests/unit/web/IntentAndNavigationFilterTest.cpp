/*
 * Checks what becomes of a navigation: loaded in the web view, handed to another application, or
 * refused with a log line. The main table starts a host per row with the filter plugin and that
 * row's configuration, asks the web view for one navigation, then compares the decision, the URLs
 * opened and the number of refusal lines. The other tests cover the hints logged for a refusal,
 * elements appended before the view is made, the order of the lists, the limits of file URLs and
 * calls without lists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "WebHost.h"
#include "web/TVLIntentAndNavigationFilter.h"

namespace tvl {
namespace {

using test::preference;

// These are the parts of the refusal lines before the URL, so counting them works for whatever
// address a row uses. A tapped link that neither list covers produces one of each.
const char* kInternal = "ERROR Internal navigation rejected - <allow-navigation> not set for url='";
const char* kExternal = "ERROR External navigation rejected - <allow-intent> not set for url='";

// One navigation with its expected outcome. Loads and opened are separate because both can be
// false, and the two line counts tell a logged refusal from a silent one.
struct DecisionCase {
  std::string name;
  std::string config;
  std::string url;
  NavigationType type;
  bool topLevel;  // the request loads the main document itself
  bool loads;
  bool opened;
  int internalLines;
  int externalLines;
};

// Shows a failing row by its name; it must stay in the namespace of DecisionCase for gtest to find
// it.
void PrintTo(const DecisionCase& c, std::ostream* os) {
  *os << c.name;
}

class FilterDecisions : public testing::TestWithParam<DecisionCase> {};

// The launcher's developer options add elements to what config.xml holds.
TEST(IntentAndNavigationFilter, ElementsAppendedToTheDocumentReachEveryReader) {
  test::WebHost host;
  // The host is put together by hand here, since the extra elements must be appended after the
  // controller is constructed and before view() reads the start page.
  host.app.writeConfig(preference("scheme", "app") +
                       test::startupFeature("IntentAndNavigationFilter", "TVLIntentAndNavigationFilter"));
  host.sim = std::make_unique<SimPlatform>(host.app.root());
  host.controller = std::make_unique<TVLViewController>(host.sim->platform);
  std::string devServer = "http://localhost:5173/";
  EXPECT_EQ(TVLIntentAndNavigationFilter::allowListEntryFor(devServer), "http://localhost:5173/*");
  // The usual port is named too: an entry without one covers every port.
  EXPECT_EQ(TVLIntentAndNavigationFilter::allowListEntryFor("http://127.0.0.1/dev.html"),
            "http://127.0.0.1:80/*");
  EXPECT_EQ(TVLIntentAndNavigationFilter::allowListEntryFor("https://[::1]/"), "https://[::1]:443/*");
  host.controller->appendConfigElement("content", {{"src", devServer}});
  host.controller->appendConfigElement(
      "allow-navigation", {{"href", TVLIntentAndNavigationFilter::allowListEntryFor(devServer)}});
  host.controller->view();

  EXPECT_EQ(host.controller->startPage(), devServer);
  ASSERT_FALSE(host.webView()->loads.empty());
  EXPECT_EQ(host.webView()->loads.front().url, devServer);
  // Asks as a script in the main document would, with the URL as its own main document.
  auto loads = [&](const std::string& url) {
    return host.webView()->requestNavigation(
        NavigationAction{URLRequest{url, 60, url}, NavigationType::Other, true});
  };
  // Same port as the appended entry, so it loads. Port 8080 on the same host does not, and the
  // app's own scheme still does: appending adds to the configured list rather than replacing it.
  EXPECT_EQ(loads("http://localhost:5173/src/main.js"), true);
  EXPECT_EQ(loads("http://localhost:8080/"), false);
  EXPECT_EQ(loads("app://localhost/index.html"), true);
}

TEST_P(FilterDecisions, LoadOpenOrRefuse) {
  const DecisionCase& c = GetParam();
  test::WebHost host;
  // The filter's feature comes first, followed by whatever elements the row adds.
  host.start(test::startupFeature("IntentAndNavigationFilter", "TVLIntentAndNavigationFilter") +
             c.config);
  // Lines from start-up would otherwise be counted with those of the navigation.
  host.log->clear();
  // The third field is the main document. A top-level request names itself; a frame's request
  // names the app's page that contains it.
  URLRequest request{c.url, 60, c.topLevel ? c.url : "app://localhost/index.html"};
  auto decision = host.webView()->requestNavigation(NavigationAction{request, c.type, c.topLevel});
  EXPECT_EQ(decision, c.loads);
  // The opener's whole list is compared, so opening a URL twice or opening the wrong one fails as
  // well.
  EXPECT_EQ(host.sim->opener->opened,
            c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
  EXPECT_EQ(host.log->count(kInternal), c.internalLines);
  EXPECT_EQ(host.log->count(kExternal), c.externalLines);
}

constexpr auto Link = NavigationType::LinkActivated;
constexpr auto Form = NavigationType::FormSubmitted;
constexpr auto Other = NavigationType::Other;

// Each refusal of a main-frame request suggests the element that would permit it, built from the
// URL's origin and not from its full path.
TEST(IntentAndNavigationFilter, ARefusedMainFrameNavigationNamesTheElementThatAllowsIt) {
  struct Case {
    std::string url;
    NavigationType type;
    bool topLevel;
    std::vector<std::string> hints;
  };
  const std::string load = "To load it in the app, add to config.xml: ";
  const std::string open = "To open it in another application instead: ";
  // The usual port is written out, 443 for https. A script's navigation gets the load hint alone,
  // a tapped link also the one for opening elsewhere. "about:" has no host, so its entry is
  // "about:*". A frame's refusal gives no hint, and a blob: URL gets an explanation in place of an
  // element.
  const Case cases[] = {
      {"https://example.com/a/b?q=1", Other, true,
       {load + "<allow-navigation href=\"https://example.com:443/*\" />"}},
      {"http://localhost:5173/", Link, true,
       {load + "<allow-navigation href=\"http://localhost:5173/*\" />",
        open + "<allow-intent href=\"http://localhost:5173/*\" />"}},
      {"about:blank", Other, true, {load + "<allow-navigation href=\"about:*\" />"}},
      {"https://ads.example.com/frame", Other, false, {}},
      {"blob:https://ads.example.com/5e1f", Link, true,
       {"To load a blob: URL, one of the app's own documents must have made it"}},
  };
  for (const auto& c : cases) {
    test::WebHost host;
    host.start(test::startupFeature("IntentAndNavigationFilter", "TVLIntentAndNavigationFilter"));
    host.log->clear();
    URLRequest request{c.url, 60, c.topLevel ? c.url : "app://localhost/index.html"};
    host.webView()->requestNavigation(NavigationAction{request, c.type, c.topLevel});
    std::vector<std::string> hints;
    // Hints are recognised by their opening word, which separates them from the refusal lines
    // themselves.
    for (const auto& line : host.log->lines())
      if (line.starts_with("To ")) hints.push_back(line);
    EXPECT_EQ(hints, c.hints) << c.url;
  }
}

// The navigation list is asked first and wins over the intent list. A URL covered only by the
// intent list is opened just for a tapped link in the main frame; forms, scripts and frames get
// neither result, and no log line, since an entry did match. Without an entry, a tapped link logs
// two lines and other types one. The about:, data: and blob: frames load in the rows where the
// page belongs to the app, that is with the scheme preference set to "app". The last argument
// names each test, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterDecisions,
    testing::Values(DecisionCase{"files_outside_the_site_refused", "", "file:///app/www/a.html",
                                 Link, true, false, false, 1, 1},
                    DecisionCase{"files_refused_in_app_scheme_mode", preference("scheme", "app"),
                                 "file:///etc/passwd", Other, true, false, false, 1, 0},
                    DecisionCase{"tapped_https_link_refused", "", "https://example.com/", Link,
                                 true, false, false, 1, 1},
                    DecisionCase{"script_https_load_refused", "", "https://example.com/", Other,
                                 true, false, false, 1, 0},
                    DecisionCase{"app_scheme_always_loads", preference("scheme", "app"),
                                 "app://localhost/page.html", Other, true, true, false, 0, 0},
                    DecisionCase{"tapped_tel_link_opened", "<allow-intent href='tel:*'/>",
                                 "tel:+15551234", Link, true, false, true, 0, 0},
                    DecisionCase{"submitted_tel_form_neither", "<allow-intent href='tel:*'/>",
                                 "tel:+15551234", Form, true, false, false, 0, 0},
                    DecisionCase{"tapped_intent_link_opened", "<allow-intent href='https://*/*'/>",
                                 "https://example.com/x", Link, true, false, true, 0, 0},
                    DecisionCase{"main_frame_script_navigation_not_opened",
                                 "<allow-intent href='https://*/*'/>", "https://example.com/x",
                                 Other, true, false, false, 0, 0},
                    DecisionCase{"sub_frame_link_not_opened", "<allow-intent href='https://*/*'/>",
                                 "https://example.com/x", Link, false, false, false, 0, 0},
                    // Frames that the app's documents make load; their origin decides the rest.
                    DecisionCase{"empty_frame_of_the_app_loads", preference("scheme", "app"),
                                 "about:blank", Other, false, true, false, 0, 0},
                    DecisionCase{"srcdoc_frame_of_the_app_loads", preference("scheme", "app"),
                                 "about:srcdoc", Other, false, true, false, 0, 0},
                    DecisionCase{"data_frame_of_the_app_loads", preference("scheme", "app"),
                                 "data:text/html,x", Other, false, true, false, 0, 0},
                    DecisionCase{"blob_frame_of_the_app_loads", preference("scheme", "app"),
                                 "blob:app://localhost/5c1d", Other, false, true, false, 0, 0},
                    DecisionCase{"empty_frame_of_another_page_refused", "", "about:blank", Other,
                                 false, false, false, 1, 0},
                    DecisionCase{"sub_frame_intent_cancelled", "<allow-intent href='https://*/*'/>",
                                 "https://example.com/x", Other, false, false, false, 0, 0},
                    DecisionCase{"navigation_wins_over_intent",
                                 "<allow-intent href='https://example.com/*'/>"
                                 "<allow-navigation href='https://example.com/*'/>",
                                 "https://example.com/x", Link, true, true, false, 0, 0},
                    DecisionCase{"unlimited_navigation", "<allow-navigation href='*'/>",
                                 "custom://anything", Link, true, true, false, 0, 0},
                    DecisionCase{"about_blank_refused", "", "about:blank", Other, true, false,
                                 false, 1, 0},
                    DecisionCase{"element_without_href_adds_nothing", "<allow-navigation/>",
                                 "https://example.com/", Other, true, false, false, 1, 0}),
    [](const testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

TEST(IntentAndNavigationFilter, ReadsItsListsInDocumentOrder) {
  test::WebHost host;
  // Both kinds of element are mixed, and one carries an extra attribute, to show that each list
  // picks out its own elements and reads just their href.
  host.start(test::startupFeature("Filter", "TVLIntentAndNavigationFilter") +
             preference("scheme", "myapp") +
             "<allow-navigation href='https://a.example/*'/><allow-intent href='mailto:*'/>"
             "<allow-navigation href='https://b.example/*' other='x'/>");
  auto filter = std::dynamic_pointer_cast<TVLIntentAndNavigationFilter>(
      host.controller->getCommandInstance("Filter"));
  ASSERT_TRUE(filter);
  // The app's own scheme heads the list, ahead of the configured entries, which then follow as
  // written.
  EXPECT_EQ(filter->allowNavigations(),
            (std::vector<std::string>{"myapp://", "https://a.example/*",
                                      "https://b.example/*"}));
  EXPECT_EQ(filter->allowIntents(), std::vector<std::string>{"mailto:*"});
  // One URL for each answer: covered by the intent list, by the navigation list, and by neither.
  EXPECT_EQ(filter->filterUrl(*URL::parse("mailto:ann@example.com")),
            TVLIntentAndNavigationFilterValueIntentAllowed);
  EXPECT_EQ(filter->filterUrl(*URL::parse("https://b.example/x")),
            TVLIntentAndNavigationFilterValueNavigationAllowed);
  EXPECT_EQ(filter->filterUrl(*URL::parse("https://c.example/x")),
            TVLIntentAndNavigationFilterValueNoneAllowed);
}

TEST(IntentAndNavigationFilter, InFileSchemeModeOnlyTheSitesFilesAreNavigable) {
  // The app's folder is made inside one whose name needs encoding in a URL.
  auto parent = std::filesystem::temp_directory_path() / "tavolin filter 100%";
  // Created before TMPDIR points at it, since the host makes its folder inside.
  std::filesystem::create_directories(parent);
  const char* kept = std::getenv("TMPDIR");
  // Copied into a string because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  std::string before = kept ? kept : "";
  setenv("TMPDIR", parent.c_str(), 1);
  test::WebHost host;
  // Put back as soon as the host has its folder, so that later tests in this process are not
  // affected. A variable that was not set is removed again rather than left empty.
  kept ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");
  host.start(test::startupFeature("Filter", "TVLIntentAndNavigationFilter"));
  auto filter = std::dynamic_pointer_cast<TVLIntentAndNavigationFilter>(
      host.controller->getCommandInstance("Filter"));
  ASSERT_TRUE(filter);
  // This path contains spaces and a percent sign from the parent folder and another space of its
  // own. The page's URL and the site's address must be encoded alike, or the app's own files would
  // be refused.
  EXPECT_TRUE(filter->allowsNavigation(URL::fileURLWithPath(host.sitePath("a b/index.html"))));
  // Written through the site folder but lying beside it, so comparing the beginning of the
  // unresolved path would not be enough to refuse it.
  EXPECT_FALSE(filter->allowsNavigation(URL::fileURLWithPath(host.sitePath("../escaped.html"))));
  EXPECT_FALSE(filter->allowsNavigation(URL::fileURLWithPath("/tmp/evil.html")));
}

TEST(IntentAndNavigationFilter, AbsentListsAllowNothing) {
  auto url = *URL::parse("file:///x.html");
  // A null list counts as one that covers nothing, unlike a list holding "*". No filter instance
  // is needed for this form, which takes the lists as arguments.
  EXPECT_EQ(TVLIntentAndNavigationFilter::filterUrl(url, nullptr, nullptr),
            TVLIntentAndNavigationFilterValueNoneAllowed);
}

}  // namespace
}  // namespace tvl
