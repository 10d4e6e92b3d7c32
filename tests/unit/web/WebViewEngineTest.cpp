/*
 * Checks the web view engine from start-up to teardown: the configuration it builds from
 * config.xml, the URL it loads first, the bridge messages it lets through, its navigation and
 * download decisions, and its error pages and reloads. Most tests start a WebHost with some
 * preferences and then act as the web view by posting messages, asking for navigations or failing
 * loads. They judge the result by what the simulated web view recorded and by the captured log.
 * Files, preferences and features must be given before the host starts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "WebHost.h"
#include "platform/NotificationCenter.h"
#include "platform/URL.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "web/TVLURLSchemeHandler.h"
#include "web/TVLWebViewProcessPoolFactory.h"
#include "web/TVLWebViewUIDelegate.h"

namespace tvl {

// Plugins that take part in navigation decisions; the registry walks them in name order.
struct NavigationVoters {
  // Static because the tests can't reach the plugin instances the host creates. The values carry
  // over between tests, so a test sets both before it asks for a navigation.
  static inline bool firstAnswer = true;
  static inline int secondAsked = 0;
};

class NavVoterA : public TVLPlugin {
 public:
  std::optional<bool> shouldOverrideLoadWithRequest(const URLRequest&, NavigationType) override {
    return NavigationVoters::firstAnswer;
  }
};
// Agrees to whatever it is asked and counts the questions, which shows whether the walk got past
// the first plugin.
class NavVoterB : public TVLPlugin {
 public:
  std::optional<bool> shouldOverrideLoadWithRequest(const URLRequest&, NavigationType) override {
    ++NavigationVoters::secondAsked;
    return true;
  }
};
// Registration lets a feature in config.xml name these classes, as
// NavigationPluginAnswersCombineByAnd does.
TVL_REGISTER_PLUGIN(NavVoterA)
TVL_REGISTER_PLUGIN(NavVoterB)

namespace {

using test::preference;
using test::startupFeature;
using test::WebHost;

// Builds a link click unless told otherwise. The tests of the start-up pages pass Other, since no
// user action leads to those pages.
NavigationAction navigation(const std::string& url,
                            NavigationType type = NavigationType::LinkActivated) {
  return NavigationAction{URLRequest{url, 60, url}, type, true};
}

TEST(WebViewEngine, IsTheControllersDefaultEngine) {
  WebHost host;
  host.start();
  ASSERT_TRUE(host.engine());
  // The engine is also kept among the controller's plugin objects, under its class name and once.
  EXPECT_EQ(host.controller->pluginObjects().count("TVLWebViewEngine"), 1u);
  EXPECT_TRUE(host.log->contains("TVLWebViewEngine will reload the web view if required on resume"));
  EXPECT_TRUE(host.log->contains("Using the WebKitGTK web view"));
}

// Without a scheme preference there is no app scheme and no scheme handler. The page is loaded as
// a file, and for that kind of load the recorded content is the URL of the site folder.
TEST(WebViewEngine, FileSchemeModeLoadsTheStartPageAsAFile) {
  WebHost host;
  host.start();
  EXPECT_FALSE(host.controller->appScheme());
  const auto& configuration = host.webView()->configuration();
  ASSERT_EQ(configuration.userScripts.size(), 1u);  // the mapped services, nothing else
  EXPECT_EQ(configuration.userScripts[0].source,
            "window.TVL_SERVICES = [];window.TVL_SQL_REPEATS = true;"
            "window.TVL_SQL_PARTS = true;");
  EXPECT_TRUE(configuration.schemeHandlers.empty());
  ASSERT_EQ(host.webView()->loads.size(), 1u);
  const auto& load = host.webView()->loads[0];
  EXPECT_EQ(load.kind, SimWebView::Load::File);
  EXPECT_EQ(load.url, URL::fileURLWithPath(host.sitePath("index.html")).absoluteString());
  EXPECT_EQ(load.content, URL::fileURLWithPath(host.sitePath("")).absoluteString());
}

TEST(WebViewEngine, TellsThePageTheServicesConfigXmlMaps) {
  WebHost host;
  host.start("<feature name='Device'><param name='ios-package' value='TVLDevice'/></feature>"
             "<feature name='My\"Service'><param name='ios-package' value='X'/></feature>");
  // The names are put in lower case and written as JSON strings. My"Service becomes "my\"service",
  // so a quote in a name can't end the string early and break the script.
  const auto& script = host.webView()->configuration().userScripts.at(0);
  EXPECT_EQ(script.source, R"(window.TVL_SERVICES = ["device","my\"service"];)"
                           "window.TVL_SQL_REPEATS = true;window.TVL_SQL_PARTS = true;");
  // The script has to run before the page's own scripts, which may read these values as they load.
  EXPECT_EQ(script.injectionTime, UserScriptInjectionTime::DocumentStart);
}

TEST(WebViewEngine, AppSchemeModeSetsTheOriginForThePage) {
  struct Case {
    std::string preferences;
    std::string scheme;
    std::string assets;
  };
  for (const auto& c : {Case{preference("scheme", "https"), "app", "app://localhost"},
                        Case{preference("scheme", "myapp"), "myapp", "myapp://localhost"},
                        Case{preference("scheme", "MyApp") + preference("hostname", "tavola.local"),
                             "myapp", "myapp://tavola.local"}}) {
    WebHost host;
    host.start(c.preferences);
    EXPECT_EQ(host.controller->appScheme(), c.scheme);
    const auto& configuration = host.webView()->configuration();
    // The services script stays at index 0 in this mode too, and the origin script follows it.
    ASSERT_EQ(configuration.userScripts.size(), 2u);
    EXPECT_EQ(configuration.userScripts[1].source, "window.TVL_ASSETS_URL = '" + c.assets + "';");
    EXPECT_EQ(configuration.userScripts[1].injectionTime, UserScriptInjectionTime::DocumentStart);
    EXPECT_TRUE(configuration.userScripts[1].forMainFrameOnly);
    ASSERT_EQ(configuration.schemeHandlers.count(c.scheme), 1u);
    // The origin the page is told must also work, so the start page is fetched through the handler
    // registered for that scheme.
    auto page = host.webView()->startSchemeTask(c.assets + "/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->responses.at(0).statusCode, 200);
    ASSERT_EQ(host.webView()->loads.size(), 1u);
    EXPECT_EQ(host.webView()->loads[0].url, c.assets + "/index.html");
  }
}

TEST(WebViewEngine, AFolderStartPageStartsAtTheFoldersURL) {
  // The folder's URL is kept as written, with no index.html added, and the scheme handler finds
  // the index page when asked. In "sub/?x=1" the query stays in the URL but doesn't count as part
  // of the folder's name.
  for (auto [page, url] : {std::pair{"/", "app://localhost/"}, std::pair{"sub/", "app://localhost/sub/"},
                           std::pair{"sub/?x=1", "app://localhost/sub/?x=1"}}) {
    WebHost host;
    host.app.write("www/sub/index.html", "");
    host.start(preference("scheme", "app") + "<content src='" + page + "'/>");
    ASSERT_EQ(host.webView()->loads.size(), 1u) << page;
    EXPECT_EQ(host.webView()->loads[0].url, url) << page;
  }
}

TEST(WebViewEngine, AppSchemeModeRewritesFileURLs) {
  // In app scheme mode a file URL has to become a URL of the app's origin, or the page would leave
  // that origin. The query and fragment of the start page survive the change.
  WebHost host;
  host.app.write("www/other.html", "");
  host.start(preference("scheme", "app") + "<content src='index.html?a=1#top'/>");
  auto web = host.webView();
  ASSERT_EQ(web->loads.size(), 1u);
  EXPECT_EQ(web->loads[0].kind, SimWebView::Load::Request);
  EXPECT_EQ(web->loads[0].url, "app://localhost/index.html?a=1#top");

  // The site's files by their path in the site folder, any other file by its whole path.
  auto beside = URL::fileURLWithPath((host.app.root() / "www2/x.html").string());
  // www2 begins with the letters of www but is a different folder, so a bare comparison of
  // prefixes would cut its path wrongly. The page in "sub dir" is not written to disk, which shows
  // that the rewrite works on the URL alone and keeps its escapes.
  struct Case {
    std::string url;
    std::string expected;
  };
  const Case cases[] = {
      {URL::fileURLWithPath(host.sitePath("other.html")).absoluteString(),
       "app://localhost/other.html"},
      {URL::fileURLWithPath(host.sitePath("sub dir/page.html")).absoluteString() + "?error=a%20b#f",
       "app://localhost/sub%20dir/page.html?error=a%20b#f"},
      {beside.absoluteString(), "app://localhost" + beside.encodedPath()},
      {"https://example.com/x", "https://example.com/x"},
  };
  // Each load is appended to the web view's list, so the last entry belongs to the request just
  // made.
  for (const auto& c : cases) {
    host.engine()->loadRequest(URLRequest{c.url});
    EXPECT_EQ(web->loads.back().url, c.expected) << c.url;
  }
}

TEST(WebViewEngine, ARequestThatCannotBeLoadedShowsTheErrorPage) {
  WebHost host;
  host.start();
  // The check and the load are separate steps. Loading a request that the check refuses puts a
  // message in the web view instead of failing silently.
  EXPECT_FALSE(host.engine()->canLoadRequest(URLRequest{"no url at all"}));
  host.engine()->loadRequest(URLRequest{"no url at all"});
  const auto& load = host.webView()->loads.back();
  EXPECT_EQ(load.kind, SimWebView::Load::HTML);
  EXPECT_NE(load.content.find("<p>The WebView engine 'TVLWebViewEngine' is unable to load the "
                              "request: no url at all</p>"),
            std::string::npos);
  // For an HTML load the recorded URL is the base the page is shown under, here the site folder.
  EXPECT_EQ(load.url, URL::fileURLWithPath(host.sitePath("")).absoluteString());
}

// Starts the navigation filter and names a start page that no test writes. A case adds its own
// preferences after it.
const std::string kMissingStartPage =
    startupFeature("IntentAndNavigationFilter", "TVLIntentAndNavigationFilter") +
    "<content src='missing.html'/>";

// The message would otherwise be about:blank, which the navigation filter refuses.
TEST(WebViewEngine, AMissingStartPageIsToldInAPageOfTheAppsOwnOrigin) {
  struct Case {
    std::string preferences;
    std::string origin;  // empty: the site folder's file URL
  };
  // The two rows are the file mode and the app scheme mode. The message is the same in both, and
  // only the base URL differs.
  for (const auto& c : {Case{"", ""}, Case{preference("scheme", "app"), "app://localhost/"}}) {
    WebHost host;
    host.start(kMissingStartPage + c.preferences);
    auto web = host.webView();
    ASSERT_EQ(web->loads.size(), 1u) << c.preferences;
    const auto& load = web->loads[0];
    EXPECT_EQ(load.kind, SimWebView::Load::HTML);
    EXPECT_EQ(load.content,
              "<html><body> ERROR: Start Page at 'www/missing.html' was not found. </body></html>");
    std::string origin =
        c.origin.empty() ? URL::fileURLWithPath(host.sitePath("")).absoluteString() : c.origin;
    EXPECT_EQ(load.url, origin);
    // The message page itself passes through the navigation filter, so its base must be a URL the
    // filter accepts.
    EXPECT_EQ(web->requestNavigation(navigation(origin, NavigationType::Other)), true) << origin;
    // Finishing the message page has to reveal the web view and fade out the launch view, or the
    // user would never see the error.
    web->finishNavigation(origin, "");
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(host.controller->launchView()->alpha(), 0);
  }
}

// With an ErrorUrl the site's own page is loaded and gets the message in its query. Spaces are
// escaped as %20 while slashes and apostrophes stay as they are.
TEST(WebViewEngine, AppSchemeModeServesTheErrorPageOfAMissingStartPageFromTheSite) {
  WebHost host;
  host.app.write("www/pages/error.html", "<p>error</p>");
  host.start(kMissingStartPage + preference("scheme", "app") +
             preference("ErrorUrl", "pages/error.html"));
  auto web = host.webView();
  ASSERT_EQ(web->loads.size(), 1u);
  std::string url =
      "app://localhost/pages/error.html"
      "?error=ERROR:%20Start%20Page%20at%20'www/missing.html'%20was%20not%20found.";
  EXPECT_EQ(web->loads[0].url, url);
  EXPECT_EQ(web->requestNavigation(navigation(url, NavigationType::Other)), true);
  // Fetching the full URL shows that the handler ignores the query when it looks for the file.
  auto task = web->startSchemeTask(url);
  ASSERT_TRUE(task && task->responses.size() == 1 && task->bodies.size() == 1);
  EXPECT_EQ(task->responses[0].statusCode, 200);
  EXPECT_EQ(std::string(task->bodies[0].begin(), task->bodies[0].end()), "<p>error</p>");
}

// One row of the table: the preferences to start with and a check that gets the web view and the
// log afterwards. The name only serves to label the case.
struct PreferenceCase {
  std::string name;
  std::string preferences;
  std::function<void(const SimWebView&, const test::LogCapture&)> check;
};

// Prints the name in place of the raw bytes of a struct that holds a function.
void PrintTo(const PreferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class EnginePreferences : public testing::TestWithParam<PreferenceCase> {};

TEST_P(EnginePreferences, ConfigureTheWebView) {
  WebHost host;
  // Each case gets a fresh host, so a preference from one row can't reach the next.
  host.start(GetParam().preferences);
  GetParam().check(*host.webView(), *host.log);
}

// Logged when the preference is unset as well as when its value is unknown, so the defaults case
// expects it too.
const char* kMediaFallback =
    "Invalid \"MediaTypesRequiringUserActionForPlayback\" was detected. Fallback to default "
    "value of \"all\" types.";

INSTANTIATE_TEST_SUITE_P(
    Table, EnginePreferences,
    testing::Values(
        PreferenceCase{"defaults", "",
                       [](const SimWebView& web, const test::LogCapture& log) {
                         // These are the values without any preference. The later rows mostly set
                         // the opposite, so that a preference that was ignored would show up.
                         const auto& c = web.configuration();
                         EXPECT_FALSE(c.allowsInlineMediaPlayback);
                         EXPECT_EQ(c.mediaTypesRequiringUserActionForPlayback, MediaTypesAll);
                         EXPECT_TRUE(log.contains(kMediaFallback));
                         EXPECT_FALSE(c.suppressesIncrementalRendering);
                         EXPECT_TRUE(c.allowsAirPlayForMediaPlayback);
                         EXPECT_EQ(c.applicationNameForUserAgent, "");
                         EXPECT_EQ(c.preferredContentMode, ContentMode::Recommended);
                         EXPECT_FALSE(c.limitsNavigationsToAppBoundDomains);
                         // The pool must be the factory's shared one, not a pool of the engine's
                         // own.
                         EXPECT_EQ(
                             c.processPool,
                             TVLWebViewProcessPoolFactory::sharedFactory().sharedProcessPool());
                         EXPECT_FALSE(web.customUserAgent());
                         EXPECT_FALSE(web.isInspectable());
                         EXPECT_EQ(web.minimumFontSize(), 0);
                         EXPECT_TRUE(web.scrollSettings().bounces);
                         EXPECT_FALSE(web.scrollSettings().fastDeceleration);
                         EXPECT_FALSE(web.allowsBackForwardNavigationGestures());
                         EXPECT_TRUE(web.allowsLinkPreview());
                       }},
        PreferenceCase{"switches on",
                       preference("AllowInlineMediaPlayback", "true") +
                           preference("SuppressesIncrementalRendering", "true") +
                           preference("LimitsNavigationsToAppBoundDomains", "true") +
                           preference("InspectableWebview", "true") +
                           preference("AllowBackForwardNavigationGestures", "true") +
                           preference("Allow3DTouchLinkPreview", "false") +
                           preference("MinimumFontSize", "12.5") +
                           preference("PreferredContentMode", "desktop"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         const auto& c = web.configuration();
                         EXPECT_TRUE(c.allowsInlineMediaPlayback);
                         EXPECT_TRUE(c.suppressesIncrementalRendering);
                         EXPECT_TRUE(c.limitsNavigationsToAppBoundDomains);
                         EXPECT_EQ(c.preferredContentMode, ContentMode::Desktop);
                         EXPECT_TRUE(web.isInspectable());
                         EXPECT_TRUE(web.allowsBackForwardNavigationGestures());
                         EXPECT_FALSE(web.allowsLinkPreview());
                         // The fraction has to survive the way from the text "12.5" to the web
                         // view.
                         EXPECT_EQ(web.minimumFontSize(), 12.5);
                       }},
        PreferenceCase{"media types",
                       preference("MediaTypesRequiringUserActionForPlayback", "audio"),
                       [](const SimWebView& web, const test::LogCapture& log) {
                         EXPECT_EQ(web.configuration().mediaTypesRequiringUserActionForPlayback,
                                   MediaTypesAudio);
                         // A recognised value must not set off the fallback warning.
                         EXPECT_FALSE(log.contains(kMediaFallback));
                       }},
        PreferenceCase{"no media type",
                       preference("MediaTypesRequiringUserActionForPlayback", "none"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         EXPECT_EQ(web.configuration().mediaTypesRequiringUserActionForPlayback,
                                   MediaTypesNone);
                       }},
        PreferenceCase{"unknown media type",
                       preference("MediaTypesRequiringUserActionForPlayback", "Video"),
                       [](const SimWebView& web, const test::LogCapture& log) {
                         // The value "Video" is not recognised, so it is treated as "all" and the
                         // warning appears once.
                         EXPECT_EQ(web.configuration().mediaTypesRequiringUserActionForPlayback,
                                   MediaTypesAll);
                         EXPECT_EQ(log.count(kMediaFallback), 1);
                       }},
        PreferenceCase{"air play key wins",
                       preference("AllowsAirPlayForMediaPlayback", "false") +
                           preference("MediaPlaybackAllowsAirPlay", "true"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         // The two keys disagree here, and AllowsAirPlayForMediaPlayback decides.
                         // Since playback over AirPlay is on by default, the false can only come
                         // from that key.
                         EXPECT_FALSE(web.configuration().allowsAirPlayForMediaPlayback);
                       }},
        PreferenceCase{"older air play key", preference("MediaPlaybackAllowsAirPlay", "false"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         // The other key still counts when it stands alone.
                         EXPECT_FALSE(web.configuration().allowsAirPlayForMediaPlayback);
                       }},
        PreferenceCase{
            "override user agent",
            preference("OverrideUserAgent", "Whole/1") + preference("AppendUserAgent", "Extra/2"),
            [](const SimWebView& web, const test::LogCapture&) {
              // A full override replaces the user agent, so the text to append is dropped instead
              // of being added to it.
              EXPECT_EQ(web.customUserAgent(), "Whole/1");
              EXPECT_EQ(web.configuration().applicationNameForUserAgent, "");
            }},
        PreferenceCase{"append user agent", preference("AppendUserAgent", "Extra/2"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         // Appending leaves the custom user agent unset and hands the text to the
                         // configuration.
                         EXPECT_FALSE(web.customUserAgent());
                         EXPECT_EQ(web.configuration().applicationNameForUserAgent, "Extra/2");
                       }},
        PreferenceCase{"deceleration is case-sensitive",
                       preference("WKWebViewDecelerationSpeed", "Fast"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         // "Fast" is not "fast", so the default deceleration stays.
                         EXPECT_FALSE(web.scrollSettings().fastDeceleration);
                       }},
        PreferenceCase{"fast deceleration", preference("WKWebViewDecelerationSpeed", "fast"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         EXPECT_TRUE(web.scrollSettings().fastDeceleration);
                       }},
        PreferenceCase{"no overscroll", preference("DisallowOverscroll", "true"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         // Bouncing has to be off in general and in both directions.
                         EXPECT_FALSE(web.scrollSettings().bounces);
                         EXPECT_FALSE(web.scrollSettings().alwaysBounceVertical);
                         EXPECT_FALSE(web.scrollSettings().alwaysBounceHorizontal);
                       }},
        PreferenceCase{"new windows", preference("AllowNewWindows", "true"),
                       [](const SimWebView& web, const test::LogCapture&) {
                         // The cast also checks that the web view's delegate is the engine's own
                         // class, because the setting can be read only there.
                         auto* ui = dynamic_cast<TVLWebViewUIDelegate*>(web.uiDelegate());
                         ASSERT_TRUE(ui);
                         EXPECT_TRUE(ui->allowNewWindows());
                         // The title comes from CFBundleDisplayName in the info that WebHost
                         // supplies.
                         EXPECT_EQ(ui->title(), "Tavola");
                       }}),
    [](const testing::TestParamInfo<PreferenceCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a case name, so "switches on"
      // becomes switches_on. Names that differ only in punctuation would collide.
      std::string name;
      // The cast keeps a negative char away from isalnum, for which such a value is undefined.
      for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(WebViewEngine, UpdateWithInfoReappliesPreferences) {
  WebHost host;
  host.start();
  // The new settings are passed in directly, without config.xml, and take effect on the web view
  // that already exists.
  TVLSettings preferences;
  preferences.setTavolinSettingForKey("true", "DisallowOverscroll");
  TVLWebViewEngineUpdateInfo info;
  info.webViewPreferences = preferences;
  host.engine()->updateWithInfo(info);
  EXPECT_FALSE(host.webView()->scrollSettings().bounces);
}

TEST(WebViewEngine, BridgeMessagesReachTheCommandQueue) {
  WebHost host;
  host.start("<feature name='Logger'><param name='ios-package' value='TVLLogger'/></feature>");
  auto web = host.webView();
  // A message may arrive as a ready JSON array: callback id, service, action and argument list.
  EXPECT_TRUE(web->postScriptMessage("tavolin", {"cb1", "Logger", "logLevel", {"LOG", "hello"}}));
  EXPECT_TRUE(host.log->contains("LOG: hello"));
  // The page module posts the command's JSON text.
  web->postScriptMessage("tavolin", R"(["cb1","Logger","logLevel",["LOG","as text"]])");
  EXPECT_TRUE(host.log->contains("LOG: as text"));
  // A lone surrogate the page's encoder escaped is read as U+FFFD, not a reason to drop it.
  web->postScriptMessage("tavolin", R"(["cb1","Logger","logLevel",["LOG","cut \ud83d"]])");
  EXPECT_TRUE(host.log->contains("LOG: cut \uFFFD"));
  // A large text keeps its arguments as read, and one the fast reader refuses goes the same way.
  const std::string padding(1 << 16, ' ');
  web->postScriptMessage("tavolin", R"(["cb1","Logger","logLevel",["LOG","large"]])" + padding);
  EXPECT_TRUE(host.log->contains("LOG: large"));
  web->postScriptMessage("tavolin",
                         R"(["cb1","Logger","logLevel",["LOG","large \ud83d"]])" + padding);
  EXPECT_TRUE(host.log->contains("LOG: large \uFFFD"));
  // Other names have no handler at all.
  EXPECT_FALSE(web->postScriptMessage("other", {"cb2", "Logger", "logLevel", {"LOG", "x"}}));
  // The log is emptied so that the comparison below sees nothing but the refusals.
  host.log->clear();
  // A raw NUL ends no text: what precedes it is no command of its own.
  const std::string nul(1, '\0');
  // The bodies cover a plain string, cut-off JSON, an object, a command without arguments and one
  // whose arguments are no list. Some come with the 65536 spaces of padding, so that the path for
  // large texts is held to the same rules.
  for (const nlohmann::json& body :
       {nlohmann::json("text"), nlohmann::json("[\"cb3\",\"Logger\""), nlohmann::json("{}"),
        nlohmann::json{"cb3", "Logger", "logLevel"},
        nlohmann::json{"cb3", "Logger", "logLevel", "not a list"}, nlohmann::json("{}" + padding),
        nlohmann::json(R"(["cb3","Logger","logLevel","not a list"])" + padding),
        nlohmann::json(R"(["cb3","Logger","logLevel",["LOG","nul"]])" + nul + "garbage"),
        nlohmann::json(R"(["cb3","Logger","logLevel",["LOG","nul \ud83d"]])" + nul + padding)}) {
    web->postScriptMessage("tavolin", body);
  }
  // The log folds equal lines together: nine bodies give one line and "repeated 8 times". If one
  // of them ran or was dropped silently, the count would be off.
  EXPECT_EQ(host.log->lines(),
            (std::vector<std::string>{"ERROR: Dropped a bridge message that is not a command array.",
                                      "... repeated 8 times"}));
}

// A value nested `levels` deep, built without the recursion a copy would do.
nlohmann::json nestedValue(std::size_t levels) {
  nlohmann::json value = "deep";
  // Each round puts the value inside a new array by moving it. Two levels give [["deep"]].
  for (std::size_t i = 0; i < levels; ++i) {
    nlohmann::json outer = nlohmann::json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// The same shape as text. nestedText(n) equals the dump of nestedValue(n), which the last check of
// the next test relies on.
std::string nestedText(std::size_t levels) {
  return std::string(levels, '[') + "\"deep\"" + std::string(levels, ']');
}

TEST(WebViewEngine, RefusesMessagesTooDeepOrTooLargeAndAnswersThoseWhoseCallbackItCanRead) {
  WebHost host;
  host.start("<feature name='Logger'><param name='ios-package' value='TVLLogger'/></feature>");
  // The wrapper adds two levels of its own, the command array and the argument list. An argument
  // 600 deep therefore makes a message 602 deep.
  auto message = [](const std::string& callbackId, const std::string& argument) {
    return "[" + callbackId + ",\"Logger\",\"logLevel\",[\"LOG\"," + argument + "]]";
  };
  const std::string deep = "nested more than 512 levels deep";
  // The argument alone has 67108864 characters, and the rest of the command adds 38 bytes, which
  // puts the message just over the limit.
  const std::string tooLarge = message("\"cb3\"", "\"" + std::string(64 << 20, 'x') + "\"");
  const std::string large =
      std::to_string(tooLarge.size()) + " bytes, more than the 67108864 a message may have";
  struct Case {
    std::string body;
    std::string why;
    bool answered;
  };
  // A refused command is still answered if its callback id can be read from the raw text, so that
  // the page isn't left waiting. With null there is nobody to answer.
  Case cases[] = {
      {message("\"cb1\"", nestedText(100000)), deep, true},
      {message("null", nestedText(100000)), deep, false},
      {message("\"c\\u0062\"", nestedText(600)), deep, false},  // an escaped id is not read
      {tooLarge, large, true},
  };
  for (auto& c : cases) {
    host.log->clear();
    // The body is moved because it can be 64 MiB. It must not be used after this, so the failure
    // messages print the reason instead.
    host.webView()->postScriptMessage("tavolin", std::move(c.body));
    // The answer to the page may still be queued, so the pending work has to run before the
    // evaluations are counted.
    host.sim->settle();
    EXPECT_EQ(host.log->lines(), std::vector<std::string>{"ERROR: Refused a command: " + c.why});
    auto& evaluations = host.webView()->evaluations;
    EXPECT_EQ(evaluations.size(), c.answered ? 1u : 0u) << c.why;
    if (c.answered) {
      EXPECT_NE(evaluations.back().script.find(",9,\"" + c.why + "\",0, 0)"), std::string::npos);
    }
    // The web view is shared by the cases, so its evaluations are cleared or the next count would
    // include this answer.
    evaluations.clear();
  }
  // At the limit, the command array and its argument list included, a message runs.
  host.webView()->postScriptMessage("tavolin", message("\"cb4\"", nestedText(510)));
  EXPECT_TRUE(host.log->contains("LOG: " + nestedValue(510).dump()));
}

TEST(WebViewEngine, TheBridgeAnswersOnlyTheAppsOwnDocumentsAndAllowedMainFrames) {
  // The allow list names one outside site. The filter plugin has to be running for that list to
  // count.
  const std::string filter =
      "<feature name='IntentAndNavigationFilter'><param name='ios-package' "
      "value='TVLIntentAndNavigationFilter'/><param name='onload' value='true'/></feature>"
      "<feature name='Logger'><param name='ios-package' value='TVLLogger'/></feature>"
      "<allow-navigation href='https://allowed.example/*'/>";
  // The frame holds whether it is the main frame, its origin and its URL, in that order.
  struct Case {
    bool appScheme;
    ScriptFrame frame;
    bool runs;
  };
  // A document of the app's own origin may use the bridge from a subframe too, while an allowed
  // outside site may do so only as the main frame. In file mode the origin says nothing, so the
  // URL must lie in the site folder once its dots are resolved: SITE/../escaped.html does not. The
  // last row checks that an origin which merely begins like an allowed one is refused.
  std::vector<Case> cases = {
      {true, {false, "app://localhost", "app://localhost/frame.html"}, true},
      {true, {true, "APP://localhost", "app://localhost/index.html"}, true},
      {true, {false, "https://allowed.example", "https://allowed.example/ad.html"}, false},
      {true, {true, "https://allowed.example", "https://allowed.example/page.html"}, true},
      {true, {true, "https://other.example", "https://other.example/page.html"}, false},
      {true, {false, "null", "about:blank"}, false},
      {false, {false, "file://", "SITE/frame.html"}, true},
      {false, {true, "file://", "SITE/../escaped.html"}, false},
      {false, {false, "file://", "SITE/../escaped.html"}, false},
      {true, {true, "file://", "file:///tmp/evil.html"}, false},
      {true, {true, "https://allowed.example;.evil.com", "https://allowed.example;.evil.com/x"}, false},
  };
  for (const auto& c : cases) {
    WebHost host;
    host.start(filter + (c.appScheme ? preference("scheme", "app") : ""));
    // A copy, because the placeholder is replaced by a path that exists only once this case's host
    // is made.
    ScriptFrame frame = c.frame;
    auto site = URL::fileURLWithPath(host.sitePath("")).absoluteString();
    // Cuts the five characters of "SITE/" and puts the folder's URL in front, leaving
    // "../escaped.html" unresolved for the engine to judge.
    if (frame.url.rfind("SITE/", 0) == 0) frame.url = site + frame.url.substr(5);
    host.webView()->postScriptMessage("tavolin", R"(["cb","Logger","logLevel",["LOG","ran"]])",
                                      frame);
    EXPECT_EQ(host.log->contains("LOG: ran"), c.runs) << frame.url;
    // Exactly one of the two lines must appear. A refused message has to be logged with its
    // origin, and an accepted one must not be.
    EXPECT_EQ(host.log->contains("ERROR: Dropped a bridge message from a document the app does not "
                                "trust: origin '" + frame.origin + "'"),
              !c.runs)
        << frame.url;
  }
}

// The callback has to run even when there is nothing to evaluate in, and before the call returns,
// since the error is read right after it.
TEST(WebViewEngine, AnEvaluationWithoutAWebViewIsAnsweredWithAnError) {
  TVLWebViewEngine engine;
  std::optional<WebError> error;
  engine.evaluateJavaScript("1", [&](const json&, const std::optional<WebError>& e) { error = e; });
  EXPECT_TRUE(error.has_value());
}

TEST(WebViewEngine, TheWebViewDoesNotKeepTheEngineAlive) {
  WebHost host;
  host.start("<feature name='Logger'><param name='ios-package' value='TVLLogger'/></feature>");
  // The test keeps the web view alive past the controller, so that it can look at it after the
  // engine is gone.
  auto web = host.webView();
  std::weak_ptr<TVLWebViewEngine> engine = host.engine();
  // Dropping the controller must release the engine. If the web view or its message handler held a
  // strong reference, the weak pointer would not expire.
  host.controller.reset();
  EXPECT_TRUE(engine.expired());
  // The handler and both delegates must be gone with the engine, or the web view would call into a
  // destroyed object.
  EXPECT_FALSE(web->postScriptMessage("tavolin", {"cb1", "Logger", "logLevel", {"LOG", "x"}}));
  EXPECT_FALSE(web->navigationDelegate());
  EXPECT_FALSE(web->uiDelegate());
}

TEST(WebViewEngine, WithoutNavigationPluginsOnlyFileURLsLoad) {
  WebHost host;
  host.start();
  std::vector<std::string> opened;
  auto observation = host.sim->platform.notificationCenter->addObserver(
      TVLPluginHandleOpenURLNotification,
      [&](const Notification& n) { opened.push_back(n.value.get<std::string>()); });
  auto web = host.webView();
  // A file URL passes without a plugin even if it lies outside the site folder.
  EXPECT_EQ(web->requestNavigation(navigation("file:///tmp/x.html")), true);
  EXPECT_TRUE(opened.empty());
  // The refused URL is not simply lost. It is posted as a notification, so that some other part of
  // the app may open it.
  EXPECT_EQ(web->requestNavigation(navigation("mailto:ann@example.com")), false);
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:ann@example.com"});
  EXPECT_EQ(host.log->count("ERROR No plugin decides navigations, so only file URLs load: "
                           "url='mailto:ann@example.com' was not loaded. Add to config.xml: "
                           "<feature name=\"IntentAndNavigationFilter\">"),
            1);
}

TEST(WebViewEngine, NavigationPluginAnswersCombineByAnd) {
  WebHost host;
  // Both voters are started, with names that put NavVoterA first in the walk.
  host.start(startupFeature("A", "NavVoterA") + startupFeature("B", "NavVoterB"));
  int openNotifications = 0;
  auto observation = host.sim->platform.notificationCenter->addObserver(
      TVLPluginHandleOpenURLNotification, [&](const Notification&) { ++openNotifications; });
  auto web = host.webView();

  NavigationVoters::firstAnswer = true;
  NavigationVoters::secondAsked = 0;
  EXPECT_EQ(web->requestNavigation(navigation("https://example.com/")), true);
  EXPECT_EQ(NavigationVoters::secondAsked, 1);

  // The first refusal settles the matter, so the second plugin is not asked. Nor is the open-URL
  // notification posted, since a plugin made the decision.
  NavigationVoters::firstAnswer = false;
  NavigationVoters::secondAsked = 0;
  EXPECT_EQ(web->requestNavigation(navigation("https://example.com/")), false);
  EXPECT_EQ(NavigationVoters::secondAsked, 0);
  EXPECT_EQ(openNotifications, 0);
}

TEST(WebViewEngine, AnnouncesNavigationStartAndFinish) {
  WebHost host;
  host.start();
  auto web = host.webView();
  std::vector<std::pair<std::string, const void*>> seen;
  auto& center = *host.sim->platform.notificationCenter;
  // One recorder serves both notifications, so their order can be checked as well as their
  // arrival.
  auto record = [&](const Notification& n) { seen.emplace_back(n.name, n.object); };
  auto reset = center.addObserver(TVLPluginResetNotification, record);
  auto loaded = center.addObserver(TVLPageDidLoadNotification, record);
  web->startNavigation();
  web->finishNavigation("file:///index.html");
  // The pointers are compared as void, so the cast to WebView must come first: the address of a
  // base class part may differ from that of the whole object.
  const void* object = static_cast<WebView*>(web.get());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, const void*>>{
                      {TVLPluginResetNotification, object}, {TVLPageDidLoadNotification, object}}));
  EXPECT_FALSE(web->isHidden());
}

TEST(WebViewEngine, FailedLoadsShowTheErrorPageButNotForItsOwnFailure) {
  WebHost host;
  host.app.write("www/error.html", "");
  host.start(preference("ErrorUrl", "error.html"));
  auto web = host.webView();
  // The start page has already been loaded, so the test counts from here.
  auto loadsBefore = web->loads.size();
  web->failNavigation(WebError{1, "boom"}, true, 1);
  EXPECT_TRUE(host.log->contains("Failed to load webpage with error: boom"));
  ASSERT_EQ(web->loads.size(), loadsBefore + 1);
  const auto& errorLoad = web->loads.back();
  // The message is carried in the query with its spaces escaped, as for a missing start page.
  std::string expected = URL::fileURLWithPath(host.sitePath("error.html")).absoluteString() +
                         "?error=Failed%20to%20load%20webpage%20with%20error:%20boom";
  EXPECT_EQ(errorLoad.kind, SimWebView::Load::Request);
  EXPECT_EQ(errorLoad.url, expected);
  EXPECT_TRUE(host.log->contains(expected));

  // This failure belongs to the navigation that loaded the error page. Loading the error page
  // again for it could go on without end.
  web->failNavigation(WebError{2, "again"}, false, errorLoad.navigation);
  EXPECT_EQ(web->loads.size(), loadsBefore + 1);
  // A failure of another navigation shows the error page again, so the exception covers that one
  // navigation and doesn't switch the error page off for good.
  web->failNavigation(WebError{3, "later"}, false, errorLoad.navigation + 1);
  EXPECT_EQ(web->loads.size(), loadsBefore + 2);
}

TEST(WebViewEngine, DownloadsOnlyTheAppsOwnDocumentsStartAreAllowed) {
  struct Case {
    std::string preferences;
    ScriptFrame document;
    bool allowed;
  };
  const std::string site = "SITE";  // the site's report.txt, as a file URL
  // With the app scheme the document's origin decides, so even a file of the site is refused
  // there. In file mode the origin is "null" and the URL decides: the site's report passes and
  // /etc/passwd does not.
  const Case cases[] = {
      {preference("scheme", "app"), {false, "app://localhost", "app://localhost/report.txt"}, true},
      {preference("scheme", "app"), {true, "APP://localhost", "app://localhost/index.html"}, true},
      {preference("scheme", "app"),
       {false, "http://127.0.0.1:8080", "http://127.0.0.1:8080/x.sh"},
       false},
      {preference("scheme", "app"), {false, "null", "data:text/plain,x"}, false},
      {preference("scheme", "app"), {true, "null", site}, false},
      {"", {false, "null", site}, true},
      {"", {false, "null", "file:///etc/passwd"}, false},
  };
  for (const auto& c : cases) {
    WebHost host;
    host.start(c.preferences);
    ScriptFrame document = c.document;
    if (document.url == site)
      document.url = URL::fileURLWithPath(host.sitePath("report.txt")).absoluteString();
    // The document's URL also serves as the URL to download, and it is the one the refusal names
    // in the log.
    bool allowed = host.engine()->shouldAllowDownload(*host.webView(), document.url, document);
    EXPECT_EQ(allowed, c.allowed) << document.url;
    // A refusal is logged once, and an allowed download leaves no such line.
    EXPECT_EQ(host.log->count("ERROR Refused a download that no document of the app started: "
                              "url='" + document.url + "'"),
              c.allowed ? 0 : 1)
        << document.url;
  }
}

TEST(WebViewEngine, ABlobURLThatTheAppsOwnDocumentsMadeLoadsWithoutAnAllowListEntry) {
  WebHost host;
  host.start(preference("scheme", "app") +
             startupFeature("IntentAndNavigationFilter", "TVLIntentAndNavigationFilter"));
  auto web = host.webView();
  EXPECT_EQ(web->requestNavigation(navigation("blob:app://localhost/5e1f")), true);
  EXPECT_EQ(web->requestNavigation(navigation("blob:https://ads.example/5e1f")), false);
  EXPECT_EQ(web->requestNavigation(navigation("blob:null/5e1f")), false);
}

// Without an ErrorUrl the page that is already there stays, and the failure shows only in the log.
TEST(WebViewEngine, FailedLoadsWithoutErrorPageAreOnlyLogged) {
  WebHost host;
  host.start();
  auto web = host.webView();
  auto loadsBefore = web->loads.size();
  web->failNavigation(WebError{1, "offline"}, false);
  EXPECT_TRUE(host.log->contains("Failed to load webpage with error: offline"));
  EXPECT_EQ(web->loads.size(), loadsBefore);
}

// Counts the reloads since the web view was made, so the tests below compare running totals.
int reloads(const SimWebView& web) {
  return static_cast<int>(std::count_if(web.loads.begin(), web.loads.end(), [](const auto& load) {
    return load.kind == SimWebView::Load::Reload;
  }));
}

// The page is reloaded in place once, so the web view doesn't stay empty after its process has
// gone.
TEST(WebViewEngine, ReloadsAfterAContentProcessEnds) {
  WebHost host;
  host.start();
  host.webView()->terminateContentProcess();
  EXPECT_EQ(reloads(*host.webView()), 1);
}

TEST(WebViewEngine, ReloadsOnResumeOnlyWhenThePageIsBlank) {
  WebHost host;
  host.start();
  auto web = host.webView();
  auto& center = *host.sim->platform.notificationCenter;
  // A page with a real URL and a title counts as alive, and returning to the app must not throw
  // away its state.
  web->setPageState("file:///index.html", "Home");
  center.post(ApplicationWillEnterForegroundNotification);
  EXPECT_EQ(reloads(*web), 0);
  // Either sign of a blank page is enough: the URL about:blank here, or a missing title further
  // down. The total then goes from 1 to 2.
  web->setPageState("about:blank", "Home");
  center.post(ApplicationWillEnterForegroundNotification);
  EXPECT_EQ(reloads(*web), 1);
  EXPECT_EQ(host.log->count("TVLWebViewEngine reloading!"), 1);
  web->setPageState("file:///index.html", std::nullopt);
  center.post(ApplicationWillEnterForegroundNotification);
  EXPECT_EQ(reloads(*web), 2);
}

TEST(WebViewEngine, BackForwardGesturesActionTakesNumbersOnly) {
  WebHost host;
  host.start();
  auto engine = host.engine();
  auto web = host.webView();
  // Runs the action with one argument and returns what the web view is set to afterwards.
  auto call = [&](json argument) {
    engine->allowsBackForwardNavigationGestures(
        TVLInvokedUrlCommand(json::array({argument}), "cb", "Engine", "allowsBack"));
    return web->allowsBackForwardNavigationGestures();
  };
  EXPECT_TRUE(call(1));
  EXPECT_FALSE(call(0));
  EXPECT_TRUE(call(true));
  // The call before left the gestures on, so this shows that a string turns them off and isn't
  // just ignored. The order of the calls matters for that.
  EXPECT_FALSE(call("yes"));
}

}  // namespace
}  // namespace tvl
