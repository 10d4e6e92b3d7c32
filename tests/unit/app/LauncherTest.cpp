#include <gtest/gtest.h>
#include <unistd.h>

#include "app/AppFolderTemplate.h"
#include "app/DesktopEntry.h"
#include "app/LaunchOptions.h"
#include "platform/linux/LinuxAlertPresenter.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLXMLParser.h"

namespace tvl {
namespace {

TEST(LaunchOptions, ReadsARunWithEveryOption) {
  auto command = parseLauncherArguments({"run", "apps/x", "--open", "a://1", "--headless",
                                         "--self-test", "--screenshot", "s.png", "--timeout",
                                         "7.5", "--automation", "b://2"});
  auto* run = std::get_if<RunCommand>(&command);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->appFolder, "apps/x");
  EXPECT_EQ(run->openURLs, (std::vector<std::string>{"a://1", "b://2"}));
  EXPECT_TRUE(run->headless && run->selfTest && run->automation);
  EXPECT_EQ(run->screenshot, std::filesystem::path("s.png"));
  EXPECT_EQ(run->timeoutSeconds, 7.5);
  EXPECT_FALSE(run->dev);

  command = parseLauncherArguments({"run", "x", "--dev-url", "http://localhost:5173/"});
  run = std::get_if<RunCommand>(&command);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->dev);
  EXPECT_EQ(run->devURL, "http://localhost:5173/");
}

TEST(LaunchOptions, RefusesBadCommandLines) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {},
           {"fly"},
           {"run"},
           {"run", "x", "--timeout", "0"},
           {"run", "x", "--timeout", "soon"},
           {"run", "x", "--open"},
           {"run", "x", "--bogus"},
           {"run", "x", "--dev-url"},
           {"run", "x", "--dev-url", "localhost:5173"},
           {"create", "dir", "--id", "a.b"},
           {"install"},
           {"install", "a", "b"}}) {
    EXPECT_TRUE(std::holds_alternative<UsageError>(parseLauncherArguments(arguments)))
        << ::testing::PrintToString(arguments);
  }
}

TEST(ScriptedAnswer, ReadsButtonsAndTexts) {
  auto answers = ScriptedAnswer::parseList("OK;Cancel;;OK=Ann;1=a=b");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].button, "OK");
  EXPECT_FALSE(answers[0].text);
  EXPECT_EQ(answers[2].text, "Ann");
  EXPECT_EQ(answers[3].button, "1");
  EXPECT_EQ(answers[3].text, "a=b");
}

TEST(AppFolderTemplate, MapsEveryServiceAndEscapesTheName) {
  AppFolderTemplate folder("org.example.My_App", "A <b>&\"name\"");
  auto dir = std::filesystem::temp_directory_path() / ("tavolin-template-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(folder.write(dir, error)) << error;
  TVLConfigParser parser;
  TVLXMLParser::parseFile((dir / "config.xml").string(), parser);
  EXPECT_EQ(parser.pluginsDict["console"], "TVLLogger");
  EXPECT_EQ(parser.pluginsDict["universallinks"], "TULPlugin");
  EXPECT_EQ(parser.pluginsDict["handleopenurl"], "TVLHandleOpenURL");
  EXPECT_EQ(parser.pluginsDict.size(), 15u);
  EXPECT_EQ(parser.startupPluginNames,
            (std::vector<std::string>{"handleopenurl", "gesturehandler", "intentandnavigationfilter"}));
  EXPECT_EQ(parser.settings.tavolinSettingForKey("scheme"), "app");
  EXPECT_EQ(folder.urlScheme(), "myapp");
  EXPECT_NE(folder.indexHTML().find("A &lt;b&gt;&amp;&quot;name&quot;"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "www" / "tavolin.js"));
  // A folder with files in it is left alone.
  EXPECT_FALSE(folder.write(dir, error));
  std::filesystem::remove_all(dir);
}

TEST(DesktopEntry, PassesTheURLAndClaimsTheSchemes) {
  nlohmann::json info = {{"CFBundleDisplayName", "My App"},
                         {"CFBundleIdentifier", "org.example.myapp"},
                         {"CFBundleURLTypes",
                          {{{"CFBundleURLSchemes", {"myapp", "bad scheme", "other+x"}}}}}};
  DesktopEntry entry("/opt/t avolin/tavolin", "/home/u/My App", info);
  std::string text = entry.text();
  EXPECT_EQ(entry.fileName(), "org.example.myapp.desktop");
  EXPECT_NE(text.find("Exec=\"/opt/t avolin/tavolin\" run \"/home/u/My App\" %u\n"), std::string::npos);
  EXPECT_NE(text.find("MimeType=x-scheme-handler/myapp;x-scheme-handler/other+x;\n"), std::string::npos);
  EXPECT_NE(text.find("Name=My App\n"), std::string::npos);
}

}  // namespace
}  // namespace tvl
