// Reading config.xml: features, start-up plugins, preferences and the start page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLXMLParser.h"

namespace tvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Map = std::map<std::string, std::string>;

TVLConfigParser parse(const std::string& body) {
  TVLConfigParser parser;
  // XML allows one root element, so the body is wrapped in a widget. The parser gathers what it
  // reads into its own fields, which the tests then look at.
  TVLXMLParser::parseText("<widget>" + body + "</widget>", parser);
  return parser;
}

TEST(ConfigParser, MapsFeaturesToPluginClasses) {
  struct Case {
    const char* body;
    Map plugins;
  };
  // Keys are the feature names in lower case. Element names keep their case, so one spelt Feature
  // is passed over. A later package replaces an earlier one, and one without a value removes the
  // entry. A package outside a feature, or in a feature without a name, is not kept.
  const Case cases[] = {
      {"<feature name='Camera'><param name='ios-package' value='CameraPlugin'/></feature>",
       {{"camera", "CameraPlugin"}}},
      {"<feature name='Camera'><param name='IOS-Package' value='A'/>"
       "<param name='ios-package' value='B'/></feature>",
       {{"camera", "B"}}},
      {"<feature name='Camera'><param name='ios-package' value='A'/></feature>"
       "<feature name='camera'><param name='ios-package'/></feature>",
       {}},
      {"<param name='ios-package' value='Stray'/>", {}},
      {"<feature><param name='ios-package' value='Nameless'/></feature>", {}},
      {"<feature name='A'></feature><param name='ios-package' value='After'/>", {}},
      {"<Feature name='A'><param name='ios-package' value='X'/></Feature>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.body).pluginsDict, c.plugins) << c.body;
}

TEST(ConfigParser, ListsStartUpPluginsInDocumentOrder) {
  struct Case {
    const char* params;
    std::vector<std::string> names;
  };
  // A param named onload or OnLoad counts when its value is exactly true; True is not accepted
  // there. As an attribute, True is accepted. A param with both lists its feature twice, as
  // repeated names are not merged.
  const Case cases[] = {
      {"<param name='onload' value='true'/>", {"f"}},
      {"<param name='OnLoad' value='true'/>", {"f"}},
      {"<param name='onload' value='True'/>", {}},
      {"<param name='ios-package' value='P' onload='True'/>", {"f"}},
      {"<param name='onload' value='true' onload='true'/>", {"f", "f"}},
      {"<param name='ios-package' value='P'/>", {}},
  };
  for (const auto& c : cases) {
    auto parser = parse(std::string("<feature name='F'>") + c.params + "</feature>");
    EXPECT_EQ(parser.startupPluginNames, c.names) << c.params;
  }
  EXPECT_THAT(parse("<feature name='B'><param name='onload' value='true'/></feature>"
                    "<feature name='A'><param name='onload' value='true'/></feature>")
                  .startupPluginNames,
              ElementsAre("b", "a"));
}

TEST(ConfigParser, StoresPreferencesUnderLowerCasedNames) {
  // MODE replaces Mode, since both are stored as mode. The second gone has no value and removes
  // what Gone had set; a preference without a name leaves no trace.
  auto parser = parse(
      "<preference name='DisallowOverscroll' value='true'/>"
      "<preference name='Mode' value='First'/><preference name='MODE' value='Second'/>"
      "<preference name='Gone' value='x'/><preference name='gone'/>"
      "<preference value='nameless'/>");
  EXPECT_EQ(parser.settings.values(),
            (std::map<std::string, json>{{"disallowoverscroll", "true"}, {"mode", "Second"}}));
}

TEST(ConfigParser, TakesTheLastContentAsTheStartPage) {
  EXPECT_EQ(parse("<content src='a.html'/><content src='b.html'/>").startPage, "b.html");
  // No default at this level: it is the controller that falls back to index.html.
  EXPECT_FALSE(parse("").startPage);
}

// A misspelt element is otherwise ignored without a word.
TEST(ConfigParser, ListsTheElementsNoPartOfTheHostReadsWithTheirLines) {
  TVLConfigParser parser;
  TVLXMLParser::parseText(
      "<widget id='a.b'>\n<name>A</name><description>B</description><author/>\n"
      "<contnet src='a.html'/>\n<allow-navigation href='x'/><allow-intent href='y'/>\n"
      "<universal-links><host name='h'><path url='/'/></host></universal-links>\n"
      "<feature name='F'><param name='ios-package' value='C'/><parm/></feature>\n"
      "<preference name='p' value='v'/><content src='b.html'/><platform:x/></widget>",
      parser);
  using Element = std::pair<std::string, int>;
  // Line numbers start at 1 with the widget line, so contnet is on 3 and parm on 6. The prefixed
  // platform:x is left out of the list.
  EXPECT_THAT(parser.unknownElements, ElementsAre(Element{"contnet", 3}, Element{"parm", 6}));
}

TEST(ConfigParser, KeepsWhatWasReadBeforeMalformedXml) {
  TVLConfigParser parser;
  // The missing end of oops is noticed only at the closing widget tag, so B has been read as well
  // by then, although parseText returns false.
  EXPECT_FALSE(TVLXMLParser::parseText(
      "<widget><preference name='A' value='1'/><oops><preference name='B' value='2'/></widget>",
      parser));
  EXPECT_EQ(parser.settings.tavolinStringSettingForKey("a"), "1");
  EXPECT_EQ(parser.settings.tavolinStringSettingForKey("b"), "2");
  EXPECT_FALSE(parser.settings.tavolinSettingForKey("c"));
}

TEST(ConfigParser, TheControllerNamesWhereMalformedXmlStops) {
  RecorderHost host({.load = false});
  host.app.write("config.xml", "<widget>\n  <preference name='A' value='1'/>\n  <oops></widget>\n");
  host.controller->loadSettings();
  auto path = (host.app.root() / "config.xml").string();
  EXPECT_TRUE(host.log->contains("ERROR: " + path +
                                ":3:11: mismatched tag; what follows it in config.xml is ignored"))
      << ::testing::PrintToString(host.log->lines());
  EXPECT_EQ(host.controller->settings().tavolinStringSettingForKey("a"), "1");
}

TEST(ConfigParser, TheControllerTakesDefaultsWhenTheDocumentIsMissing) {
  RecorderHost host({.load = false});
  // The set-up has written a config.xml, so it has to go before loading.
  std::filesystem::remove(host.app.root() / "config.xml");
  host.controller->loadSettings();
  EXPECT_TRUE(host.log->contains("Failed to initialize XML parser."));
  EXPECT_EQ(host.controller->wwwFolderName(), "www");
  EXPECT_EQ(host.controller->startPage(), "index.html");
  EXPECT_THAT(host.controller->pluginsMap(), IsEmpty());
}

TEST(ConfigParser, TheControllerKeepsAFolderAndStartPageSetBeforeLoading) {
  RecorderHost host({.config = "<content src='doc.html'/>", .load = false});
  host.controller->loadSettings();
  EXPECT_EQ(host.controller->startPage(), "doc.html");
  // Loading once more must not put doc.html back: a value set by hand wins over the document.
  host.controller->setStartPage("set.html");
  host.controller->setWwwFolderName("site");
  host.controller->loadSettings();
  EXPECT_EQ(host.controller->startPage(), "set.html");
  EXPECT_EQ(host.controller->wwwFolderName(), "site");
}

TEST(ConfigParser, TheControllerFindsTheDocumentByNameOrAbsolutePath) {
  RecorderHost host({.load = false});
  host.app.write("other.xml", "<widget><preference name='Which' value='other'/></widget>");
  // A bare name is looked for in the app's root folder, an absolute path is taken as it stands,
  // and a name without a file gives no path.
  host.controller->setConfigFile("other.xml");
  host.controller->loadSettings();
  EXPECT_EQ(host.controller->settings().tavolinStringSettingForKey("which"), "other");
  host.controller->setConfigFile((host.app.root() / "config.xml").string());
  EXPECT_EQ(host.controller->configFilePath(), (host.app.root() / "config.xml").string());
  host.controller->setConfigFile("absent.xml");
  EXPECT_FALSE(host.controller->configFilePath());
}

}  // namespace
}  // namespace tvl::test
