/*
 * Follows a link from the application delegate to the page. Plain functions come first, for naming
 * the event and splitting the URL, then the service inside a launched application, and last the
 * host patterns. A link whose host is configured becomes an event, which goes to the subscriber of
 * that name or, without one, into a single stored slot that a later subscription empties.
 * Configuration files have to be written before launch, and each reading of the delivered results
 * takes them away, so the order of calls matters in these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "plugins/links/TULEventName.h"
#include "plugins/links/TULPlugin.h"
#include "plugins/links/TULPluginResult.h"
#include "runtime/AppDelegate.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLViewController.h"
#include "SimPlatform.h"
#include "support/SimHost.h"

namespace tvl {
namespace {

// The result of the parse is dereferenced unchecked, so pass only text that is a valid URL.
URL link(const std::string& text) {
  return *URL::parse(text);
}

// Event names.

struct EventCase {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters,
  // digits and underscores, as googletest requires.
  const char* title;
  std::vector<std::pair<const char*, const char*>> rules;  // configured path, event
  const char* link;
  const char* expected;
};
// Lets googletest print a readable case in its messages. It is found through the namespace of its
// argument, so it has to stay beside EventCase.
void PrintTo(const EventCase& c, std::ostream* os) {
  *os << c.title;
}

class EventNameTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventNameTest, FirstRuleMatchingALeadingPartWins) {
  // "hostEv" is the fallback, so a case expecting it says that none of its path rules applied.
  TULHost host("example.com", std::nullopt, "hostEv");
  for (const auto& [path, event] : GetParam().rules) host.addPath(TULPath(path, event));
  EXPECT_EQ(getEventNameBasedOnHost(host, link(GetParam().link)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, EventNameTest,
    ::testing::Values(
        EventCase{"OrderAndCase",
                  {{"/news/*", "newsEv"}, {"/n*", "nEv"}},
                  "https://example.com/News/today",
                  "newsEv"},
        EventCase{"LaterRule",
                  {{"/news/*", "newsEv"}, {"/n*", "nEv"}},
                  "https://example.com/nope",
                  "nEv"},
        EventCase{"LeadingPart", {{"/news", "newsEv"}}, "https://example.com/newsletter", "newsEv"},
        EventCase{
            "OnlyFromTheStart", {{"/shop/*", "shopEv"}}, "https://example.com/de/shop/x", "hostEv"},
        EventCase{"EmptyPath", {{".*", "any"}}, "https://example.com", "hostEv"},
        EventCase{
            "DecodedPath", {{"/caf\u00e9/*", "cafe"}}, "https://example.com/CAF%C3%89/x", "cafe"},
        EventCase{"BrokenRuleIsPassedOver",
                  {{"/a[", "broken"}, {"/a", "a"}},
                  "https://example.com/a[",
                  "a"},
        EventCase{"NoRule", {}, "https://example.com/x", "hostEv"}),
    [](const auto& info) { return std::string(info.param.title); });

// The link's parts.

TEST(LinkDataTest, TakesDecodedPartsAndLastOfRepeatedParams) {
  // The query is split before it is decoded, so the %26 in name stays part of the value "a&b" and
  // does not begin a new parameter. Of the two ids the last one, 8, is kept, and x and e both give
  // an empty string. The url field keeps its original encoding.
  auto data = getDataDictionaryForURLComponents(
      link("https://example.com/Shop/My%20Item?id=7&x&id=8&name=a%26b&e=#to%20p"));
  EXPECT_EQ(data,
            json({{"url", "https://example.com/Shop/My%20Item?id=7&x&id=8&name=a%26b&e=#to%20p"},
                  {"host", "example.com"},
                  {"path", "/Shop/My Item"},
                  {"scheme", "https"},
                  {"hash", "to p"},
                  {"params", {{"id", "8"}, {"x", ""}, {"name", "a&b"}, {"e", ""}}}}));
}

TEST(LinkDataTest, MissingPartsAreEmpty) {
  auto data = getDataDictionaryForURLComponents(link("https://example.com"));
  // A key left out would read as null here, which is not equal to an empty string, so these checks
  // also prove that the keys are present.
  EXPECT_EQ(data["path"], "");
  EXPECT_EQ(data["hash"], "");
  EXPECT_EQ(data["params"], json::object());
}

TEST(LinkEventTest, NamesOfEventsAndCommands) {
  TULHost host("example.com", std::nullopt, "ev");
  auto event = resultWithHost(host, link("https://example.com/"));
  EXPECT_EQ(event.status(), TVLResultStatus_OK);
  EXPECT_TRUE(event.keepCallback());
  EXPECT_EQ(eventName(event), "ev");
  EXPECT_TRUE(isResultForEvent(event, "ev"));
  EXPECT_FALSE(isResultForEvent(event, "other"));
  // An empty name identifies no event, so two empty names must not count as a match.
  EXPECT_FALSE(isResultForEvent(
      TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK, {{"event", ""}}),
      ""));
  EXPECT_EQ(eventName(TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, "ev")),
            std::nullopt);

  EXPECT_EQ(eventName(TVLInvokedUrlCommand(json::array({"ev"}), "cb", "S", "a")), "ev");
  // The name is the command's first argument. A number there, or no argument at all, gives no name
  // instead of an error.
  EXPECT_EQ(eventName(TVLInvokedUrlCommand(json::array({5}), "cb", "S", "a")), std::nullopt);
  EXPECT_EQ(eventName(TVLInvokedUrlCommand(json::array(), "cb", "S", "a")), std::nullopt);
}

// The service in a running host.

// The service in an application the delegate launched; `hosts` goes inside the
// universal-links block of config.xml. Write further files before `launch`.
class LinksHost : public test::SimHost {
 public:
  // The application is prepared but not started, which leaves time to write more files. With
  // mapService false the hosts are still configured, but no service is there to handle them.
  explicit LinksHost(const std::string& hosts, bool mapService = true)
      : SimHost({.config = (mapService ? test::startupFeature("UniversalLinks", "TULPlugin") : "") +
                           "<universal-links>" + hosts + "</universal-links>",
                 .launch = true,
                 .start = false,
                 .parseDocument = true}) {}

  // Discards whatever answers the start itself produced, so that the first call of delivered()
  // shows just what the test caused.
  void launch() {
    start();
    settle();
    newAnswers();
  }

  // Returns whether the application claimed the activity. It settles first, so an event for an
  // existing subscriber has been delivered by then.
  bool open(const std::string& url, const std::string& type = UserActivityTypeBrowsingWeb) {
    bool taken = appDelegate->applicationContinueUserActivity(UserActivity{type, url});
    settle();
    return taken;
  }

  void call(const std::string& callbackId, const std::string& action, json arguments) {
    SimHost::call(callbackId, "UniversalLinks", action, std::move(arguments));
  }
  // Takes the name as JSON, so tests can also pass something that is not a string.
  void subscribe(const std::string& callbackId, json name) {
    call(callbackId, "jsSubscribeForEvent", json::array({name}));
  }
  void unsubscribe(json name) { call("cbU", "jsUnsubscribeFromEvent", json::array({name})); }

  std::shared_ptr<TULPlugin> plugin() { return SimHost::plugin<TULPlugin>("UniversalLinks"); }

  // Results that reached the page since the last call.
  std::vector<Answer> delivered() { return newAnswers(); }
};

const char* kExampleHost = "<host name='example.com' event='ev'/>";

TEST(LinkServiceTest, LinkBeforeSubscriptionIsHandedOverOnce) {
  LinksHost host(kExampleHost);
  host.launch();
  // The link is claimed although nobody listens yet; the next check shows that nothing reached the
  // page in the meantime.
  EXPECT_TRUE(host.open("https://example.com/Shop/Item?id=7&x#top"));
  EXPECT_TRUE(host.delivered().empty());

  host.subscribe("cb1", "ev");
  auto results = host.delivered();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].callbackId, "cb1");
  EXPECT_EQ(results[0].status, 1);
  EXPECT_TRUE(results[0].keepCallback);
  EXPECT_EQ(results[0].message, json({{"event", "ev"},
                                      {"data",
                                       {{"url", "https://example.com/Shop/Item?id=7&x#top"},
                                        {"host", "example.com"},
                                        {"path", "/Shop/Item"},
                                        {"scheme", "https"},
                                        {"hash", "top"},
                                        {"params", {{"id", "7"}, {"x", ""}}}}}}));

  host.subscribe("cb2", "ev");
  EXPECT_TRUE(host.delivered().empty()) << "a delivered event is not kept";
}

TEST(LinkServiceTest, OnlyTheNewestStoredLinkIsDelivered) {
  LinksHost host(kExampleHost);
  host.launch();
  // There is one slot for a stored event, so the second link overwrites this one.
  host.open("https://example.com/first");
  host.open("https://example.com/second");
  host.subscribe("cb1", "ev");
  auto results = host.delivered();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].message["data"]["path"], "/second");
}

TEST(LinkServiceTest, SubscriptionForAnotherNameLeavesTheEventStored) {
  LinksHost host(kExampleHost);
  host.launch();
  host.open("https://example.com/a");
  // Subscribing to a different name must not use up the stored event, which is still there for the
  // right subscriber afterwards.
  host.subscribe("cbOther", "other");
  EXPECT_TRUE(host.delivered().empty());
  host.subscribe("cbEv", "ev");
  auto results = host.delivered();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].callbackId, "cbEv");
}

TEST(LinkServiceTest, SubscriberStaysForLaterLinksAndANewerSubscriptionReplacesIt) {
  LinksHost host(kExampleHost);
  host.launch();
  host.subscribe("cb1", "ev");
  host.open("https://example.com/1");
  host.open("https://example.com/2");
  auto results = host.delivered();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].callbackId, "cb1");
  EXPECT_EQ(results[1].message["data"]["path"], "/2");

  // A name has one callback, so cb2 takes the place of cb1 and the third link is delivered once.
  host.subscribe("cb2", "ev");
  host.open("https://example.com/3");
  results = host.delivered();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].callbackId, "cb2");
}

TEST(LinkServiceTest, AfterUnsubscribingLinksAreStored) {
  LinksHost host(kExampleHost);
  host.launch();
  host.subscribe("cb1", "ev");
  host.unsubscribe("ev");
  host.open("https://example.com/kept");
  EXPECT_TRUE(host.delivered().empty());
  // Stops the test if nothing was stored, because the next line dereferences the event.
  ASSERT_TRUE(host.plugin()->storedEvent());
  EXPECT_EQ(eventName(*host.plugin()->storedEvent()), "ev");
}

TEST(LinkServiceTest, SubscriptionsWithoutAUsableNameAreIgnored) {
  LinksHost host(kExampleHost);
  host.launch();
  // Stores an event first, so a subscription wrongly accepted would show itself by receiving it.
  host.open("https://example.com/a");
  host.subscribe("cb1", "");
  host.subscribe("cb2", 5);
  host.call("cb3", "jsSubscribeForEvent", json::array());
  EXPECT_TRUE(host.delivered().empty());
  EXPECT_TRUE(host.plugin()->subscribers().empty());
}

TEST(LinkServiceTest, PathRuleNamesTheEvent) {
  LinksHost host("<host name='example.com'><path url='/news/*' event='newsEv'/></host>");
  host.launch();
  host.subscribe("cbNews", "newsEv");
  // The host has no event attribute, so links that fit no path rule, such as /shop, use this
  // default name. /NEWS/today fits the rule despite its case.
  host.subscribe("cbHost", "didLaunchAppFromLink");
  host.open("https://example.com/NEWS/today");
  host.open("https://example.com/shop");
  auto results = host.delivered();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].callbackId, "cbNews");
  EXPECT_EQ(results[1].callbackId, "cbHost");
}

TEST(LinkServiceTest, OpenedUrlIsStoredLikeAnActivity) {
  LinksHost host(kExampleHost);
  host.launch();
  // Enters through the delegate's other route for links, which must end in the same stored slot as
  // a browsing activity.
  host.appDelegate->applicationOpenURL("https://example.com/opened", json::object());
  host.subscribe("cb1", "ev");
  auto results = host.delivered();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].message["data"]["path"], "/opened");
}

TEST(LinkServiceTest, ActivitiesThatAreNotClaimed) {
  LinksHost host(kExampleHost);
  host.launch();
  // Refused in turn for another activity type, a missing URL, a host that is not configured, text
  // that is no URL and a URL without a host. None of them may leave a stored event behind.
  EXPECT_FALSE(host.open("https://example.com/a", "SomeOtherActivity"));
  EXPECT_FALSE(host.appDelegate->applicationContinueUserActivity(
      UserActivity{UserActivityTypeBrowsingWeb, std::nullopt}));
  EXPECT_FALSE(host.open("https://other.com/a"));
  EXPECT_FALSE(host.open("not a url"));
  EXPECT_FALSE(host.open("mailto:someone"));
  EXPECT_FALSE(host.plugin()->storedEvent());
}

TEST(LinkServiceTest, UnmappedServiceLeavesActivitiesToTheSystem) {
  LinksHost host(kExampleHost, /*mapService=*/false);
  host.launch();
  EXPECT_FALSE(host.open("https://example.com/a"));
}

TEST(LinkServiceTest, JsonFileWinsEvenWhenItCannotBeRead) {
  LinksHost host(kExampleHost);
  // Written before launch, when the service reads its hosts. The broken file must not lead back to
  // config.xml: no hosts are known, and even the host listed there is refused.
  host.app.write("www/ul.json", "{ not json");
  host.launch();
  EXPECT_FALSE(host.plugin()->supportedHosts());
  EXPECT_FALSE(host.open("https://example.com/a"));
}

TEST(LinkServiceTest, JsonFileIsReadWhenPresent) {
  LinksHost host(kExampleHost);
  host.app.write("www/ul.json", R"([{"host": "json.example.com", "event": "fromJson"}])");
  host.launch();
  // The JSON file replaces the hosts of config.xml and is not merged with them, so example.com is
  // no longer claimed.
  EXPECT_FALSE(host.open("https://example.com/a"));
  EXPECT_TRUE(host.open("https://json.example.com/a"));
  host.subscribe("cb1", "fromJson");
  EXPECT_EQ(host.delivered().size(), 1u);
}

TEST(LinkServiceTest, TerminationDropsTheState) {
  LinksHost host(kExampleHost);
  host.launch();
  // Subscribes to a name that does not fit the link, so that both a subscriber and a stored event
  // exist when the termination notice arrives.
  host.subscribe("cb1", "other");
  host.open("https://example.com/a");
  host.sim->platform.notificationCenter->post(ApplicationWillTerminateNotification);
  auto plugin = host.plugin();
  EXPECT_FALSE(plugin->supportedHosts());
  EXPECT_FALSE(plugin->storedEvent());
  EXPECT_TRUE(plugin->subscribers().empty());
  // The service object still exists, but without its hosts it must not store a link that comes in
  // late.
  host.appDelegate->applicationOpenURL("https://example.com/late", json::object());
  EXPECT_FALSE(plugin->storedEvent());
}

// Host patterns.

struct HostCase {
  const char* pattern;
  const char* link;
  bool claimed;
};
// Shows pattern and link in googletest's messages, since these cases have no title to name them.
void PrintTo(const HostCase& c, std::ostream* os) {
  *os << c.pattern << " " << c.link;
}

class HostMatchTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostMatchTest, WholeHostWithWildcardsIgnoringCase) {
  LinksHost host(std::string("<host name='") + GetParam().pattern + "'/>");
  host.launch();
  EXPECT_EQ(host.open(GetParam().link), GetParam().claimed)
      << GetParam().pattern << " against " << GetParam().link;
}

INSTANTIATE_TEST_SUITE_P(
    Links, HostMatchTest,
    ::testing::Values(HostCase{"*.example.com", "https://a.example.com/", true},
                      HostCase{"*.example.com", "https://A.B.EXAMPLE.COM/x", true},
                      HostCase{"*.example.com", "https://example.com/", false},
                      HostCase{"Example.COM", "http://eXample.com", true},
                      HostCase{"example.com", "https://www.example.com/", false},
                      HostCase{"example.com", "https://example.com.evil.net/", false},
                      HostCase{"ex?mple.com", "https://exAmple.com/", true},
                      HostCase{"ex?mple.com", "https://exmple.com/", false},
                      HostCase{"ex?mple.com", "https://exaample.com/", false},
                      HostCase{"exa.ple.com", "https://exaxple.com/", false},
                      HostCase{"*", "https://anything.net/", true},
                      HostCase{"*", "file:///no/host", false}));

}  // namespace
}  // namespace tvl
