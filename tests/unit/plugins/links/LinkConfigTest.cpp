/*
 * Checks the two readers of the link configuration, one for config.xml and one for a JSON file,
 * which both return an optional list of hosts with their path rules. Each case writes a document
 * into a temporary application folder, parses it and compares a one-line description of the
 * result, so a single string covers names, schemes, events and rules. No list and an empty list
 * are kept apart: the first stands for a document that could not be used, the second for one
 * without hosts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderBundle.h"
#include "plugins/links/TULConfigJsonParser.h"
#include "plugins/links/TULConfigXmlParser.h"
#include "support/LogCapture.h"
#include "support/TestApp.h"

namespace tvl {
namespace {

// "name scheme event [url=event ...]" per host, hosts separated by " | "; "none" for no list.
std::string describe(const std::optional<std::vector<TULHost>>& hosts) {
  // An empty list gives an empty string instead, so the two outcomes cannot be confused.
  if (!hosts) return "none";
  std::string text;
  for (const auto& host : *hosts) {
    if (!text.empty()) text += " | ";
    // A host may lack a name, and the marker makes that visible in the expected text.
    text += host.name().value_or("<no name>") + " " + host.scheme() + " " + host.event() + " [";
    for (std::size_t i = 0; i < host.paths().size(); ++i) {
      text += (i ? " " : "") + host.paths()[i].url() + "=" + host.paths()[i].event();
    }
    text += "]";
  }
  return text;
}

// The title also becomes part of the test's name. GoogleTest therefore needs it to be unique
// within its suite and made of letters, digits and underscores only.
struct ReadCase {
  const char* title;
  const char* document;
  const char* expected;
};
// GoogleTest finds this function through the argument's namespace and prints the title for a case
// instead of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.title;
}

class XmlFormTest : public ::testing::TestWithParam<ReadCase> {};

// Hosts count once a block has opened, even after it has closed again, but not before it. When the
// document breaks off with an error, hosts whose element was complete are kept and the one still
// open is lost.
TEST_P(XmlFormTest, ReadsHostsAndRules) {
  test::TestApp app;
  app.write("config.xml", GetParam().document);
  FolderBundle bundle(app.root());
  EXPECT_EQ(describe(TULConfigXmlParser::parse(&bundle)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, XmlFormTest,
    ::testing::Values(
        ReadCase{"Defaults",
                 "<widget><universal-links><host name='Example.COM'/></universal-links></widget>",
                 "example.com http didLaunchAppFromLink []"},
        ReadCase{"CatchAllChangesHostEventForLaterRules",
                 "<widget><universal-links><host name='a.com' scheme='https' event='hostEvent'>"
                 "<path url='/a/*'/><path url='*' event='rest'/><path url='/b/*'/>"
                 "</host></universal-links></widget>",
                 "a.com https rest [/a/.*=hostEvent /b/.*=rest]"},
        ReadCase{"DotStarIsCatchAllToo",
                 "<widget><universal-links><host name='a.com'><path url='.*' event='all'/>"
                 "</host></universal-links></widget>",
                 "a.com http all []"},
        ReadCase{"CatchAllWithoutEventKeepsHostEvent",
                 "<widget><universal-links><host name='a.com' event='e'><path url='*'/>"
                 "</host></universal-links></widget>",
                 "a.com http e []"},
        ReadCase{"RuleIsLowerCasedWithStarsAsAnyRun",
                 "<widget><universal-links><host name='a.com'><path url='/News/*' event='n'/>"
                 "<path event='skipped'/></host></universal-links></widget>",
                 "a.com http didLaunchAppFromLink [/news/.*=n]"},
        ReadCase{"TwoBlocksInDocumentOrder",
                 "<widget><universal-links><host name='one.com'/></universal-links><x/>"
                 "<universal-links><host name='two.com'/></universal-links></widget>",
                 "one.com http didLaunchAppFromLink [] | two.com http didLaunchAppFromLink []"},
        ReadCase{"HostsAfterTheBlockEndStillCount",
                 "<widget><host name='before.com'/><universal-links/>"
                 "<host name='after.com'/></widget>",
                 "after.com http didLaunchAppFromLink []"},
        ReadCase{"ErrorPartWayKeepsCompletedHosts",
                 "<widget><universal-links><host name='done.com'/><host name='open.com'>"
                 "<path url='/x'></host>",
                 "done.com http didLaunchAppFromLink []"},
        ReadCase{"NoBlock", "<widget><host name='a.com'/></widget>", ""}),
    [](const auto& info) { return std::string(info.param.title); });

// A plain test can share the suite's name because the parameterised one is registered with the
// prefix Links.
TEST(XmlFormTest, MissingDocumentLogsAndGivesNoList) {
  test::TestApp app;
  FolderBundle bundle(app.root());
  test::LogCapture log;
  EXPECT_EQ(describe(TULConfigXmlParser::parse(&bundle)), "none");
  EXPECT_EQ(describe(TULConfigXmlParser::parse(nullptr)), "none");
  // The log folds repeated lines, so the two failures leave one message and a count of one
  // repetition.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to initialize XML parser.",
                                                   "... repeated 1 times"}));
}

class JsonFormTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonFormTest, ReadsHostsAndRules) {
  test::TestApp app;
  app.write("www/ul.json", GetParam().document);
  // This reader takes the file's path directly, where the XML one looks the document up in a
  // bundle.
  EXPECT_EQ(describe(TULConfigJsonParser::parseConfig(app.root() / "www/ul.json")),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, JsonFormTest,
    ::testing::Values(
        ReadCase{
            "ExampleShape",
            R"([{"host": "*.Example.com", "scheme": "https", "event": "openedFromSite",
                      "path": [{"url": "/news/*", "event": "openedNews"}, {"url": "/shop/*"}]}])",
            "*.example.com https openedFromSite [/news/.*=openedNews /shop/.*=openedFromSite]"},
        ReadCase{"CatchAllIsSkippedAndLeavesHostEvent",
                 R"([{"host": "a.com", "event": "hostEvent", "path": [{"url": "/a/*"},
                      {"url": "*", "event": "rest"}, {"url": ".*", "event": "rest"},
                      {"url": "/b/*"}]}])",
                 "a.com http hostEvent [/a/.*=hostEvent /b/.*=hostEvent]"},
        ReadCase{"Defaults", R"([{"host": "A.com"}])", "a.com http didLaunchAppFromLink []"},
        ReadCase{"EmptyArray", "[]", ""}, ReadCase{"EmptyFile", "", "none"},
        ReadCase{"NotJson", "[{\"host\": ", "none"},
        ReadCase{"TopLevelObject", R"({"host": "a.com"})", "none"},
        ReadCase{"TopLevelString", R"("a.com")", "none"},
        ReadCase{"EntriesThatAreNotObjectsAreSkipped",
                 R"([1, "b.com", null, [], {"host": "a.com"}])",
                 "a.com http didLaunchAppFromLink []"},
        ReadCase{"NonStringValuesCountAsAbsent",
                 R"([{"host": 5, "scheme": ["https"], "event": true}])",
                 "<no name> http didLaunchAppFromLink []"},
        ReadCase{"PathThatIsNotAnArrayGivesNoRules",
                 R"([{"host": "a.com", "path": {"url": "/x"}}, {"host": "b.com", "path": "/y"}])",
                 "a.com http didLaunchAppFromLink [] | b.com http didLaunchAppFromLink []"},
        ReadCase{"BadPathEntriesAreSkipped",
                 R"([{"host": "a.com", "event": "e", "path": [1, {"url": 5}, {"event": "x"},
                      {"url": "/ok", "event": 7}, "/str"]}])",
                 "a.com http e [/ok=e]"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(JsonFormTest, UnreadableFileGivesNoList) {
  test::TestApp app;
  // The file was never written, and the result is the same as for an empty or malformed one.
  EXPECT_EQ(describe(TULConfigJsonParser::parseConfig(app.root() / "www/ul.json")), "none");
}

}  // namespace
}  // namespace tvl
