/*
 * Checks the launcher's steps from the command line to an installable package: reading options and
 * scripted alert answers, writing a new application folder, and making its desktop entry, Debian
 * package and icon. Tests that need files work on real ones in temporary folders and read the
 * results back with the runtime's own parsers, gdk-pixbuf or the dpkg-deb tool, which has to be
 * installed. The package tests change DEBEMAIL and DEBFULLNAME for the whole process, so they
 * unset them again when done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iterator>

#include "app/AppFolderTemplate.h"
#include "app/AppIcon.h"
#include "app/AppPackage.h"
#include "app/DesktopEntry.h"
#include "app/LaunchOptions.h"
#include "FolderBundle.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLXMLParser.h"
#include "ScriptedAlertPresenter.h"
#include "support/TestApp.h"

namespace tvl {
namespace {

TEST(LaunchOptions, ReadsARunWithEveryOption) {
  auto command = parseLauncherArguments({"run", "apps/x", "--open", "a://1", "--headless",
                                         "--self-test", "--screenshot", "s.png", "--timeout",
                                         "7.5", "--automation", "b://2"});
  auto* run = std::get_if<RunCommand>(&command);
  // This has to be an ASSERT, as the lines below follow the pointer.
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->appFolder, "apps/x");
  EXPECT_EQ(run->openURLs, (std::vector<std::string>{"a://1", "b://2"}));
  EXPECT_TRUE(run->headless && run->selfTest && run->automation);
  EXPECT_EQ(run->screenshot, std::filesystem::path("s.png"));
  EXPECT_EQ(run->timeoutSeconds, 7.5);
  EXPECT_FALSE(run->dev);

  command = parseLauncherArguments({"run", "x", "--dev-url", "http://localhost:5173/"});
  // run points into command, so it is fetched again after the assignment, which may have left
  // another alternative there.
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
           {"install", "a", "b"},
           {"uninstall"},
           {"package"},
           {"package", "a", "--out"},
           {"package", "a", "b"}}) {
    EXPECT_TRUE(std::holds_alternative<UsageError>(parseLauncherArguments(arguments)))
        << ::testing::PrintToString(arguments);
  }
}

TEST(LaunchOptions, ReadsPackagingCommandsAndHelp) {
  auto package = parseLauncherArguments({"package", "apps/x", "--out", "dist"});
  ASSERT_TRUE(std::holds_alternative<PackageCommand>(package));
  EXPECT_EQ(std::get<PackageCommand>(package).outFolder, "dist");
  auto uninstall = parseLauncherArguments({"uninstall", "apps/x"});
  // An uninstall comes as an InstallCommand with its flag set, so the type alone does not show
  // that something is to be removed.
  ASSERT_TRUE(std::holds_alternative<InstallCommand>(uninstall));
  EXPECT_TRUE(std::get<InstallCommand>(uninstall).uninstall);
  // A request for help wins over the rest of the line: run without a folder is a usage error, but
  // run --help is not.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"help"}, {"run", "--help"}, {"package", "x", "-h"}})
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(parseLauncherArguments(arguments)))
        << ::testing::PrintToString(arguments);
  EXPECT_TRUE(std::holds_alternative<VersionCommand>(parseLauncherArguments({"--version"})));
}

TEST(ScriptedAnswer, ReadsButtonsAndTexts) {
  // Semicolons part the answers, and the empty piece between two of them is dropped, which leaves
  // four. The first equals sign parts button from text, so 1=a=b is button 1 with the text a=b. An
  // answer without one has no text at all, rather than an empty text.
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
  // The process id keeps two runs at the same time apart. A folder left by an earlier run with the
  // same id is removed first, because write refuses a folder that has files in it.
  auto dir = std::filesystem::temp_directory_path() / ("tavolin-template-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(folder.write(dir, error)) << error;
  TVLConfigParser parser;
  TVLXMLParser::parseFile((dir / "config.xml").string(), parser);
  EXPECT_EQ(parser.pluginsDict["console"], "TVLLogger");
  EXPECT_EQ(parser.pluginsDict["universallinks"], "TULPlugin");
  EXPECT_EQ(parser.pluginsDict["handleopenurl"], "TVLHandleOpenURL");
  EXPECT_EQ(parser.pluginsDict["tvlwebviewengine"], "TVLWebViewEngine");
  // The count catches a service added to the template or lost from it, which the four lookups
  // above could miss.
  EXPECT_EQ(parser.pluginsDict.size(), 16u);
  // Comparing vectors makes the order count too, so a reordered template fails here.
  EXPECT_EQ(parser.startupPluginNames,
            (std::vector<std::string>{"statusbar", "handleopenurl", "gesturehandler",
                                      "intentandnavigationfilter"}));
  EXPECT_EQ(parser.settings.tavolinSettingForKey("scheme"), "app");
  // The scheme comes from the last part of the identifier, in lower case and without the
  // underscore: My_App gives myapp.
  EXPECT_EQ(folder.urlScheme(), "myapp");
  // The name has to reach the page as entities, or its <b> would turn into markup.
  EXPECT_NE(folder.indexHTML().find("A &lt;b&gt;&amp;&quot;name&quot;"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "www" / "tavolin.js"));
  // A folder with files in it is left alone.
  EXPECT_FALSE(folder.write(dir, error));
  std::filesystem::remove_all(dir);
}

std::filesystem::path templateFolder(const std::string& name);

// Location requests need a reason to ask the user with, and the status bar keeps off the page.
TEST(AppFolderTemplate, GivesALocationReasonAndKeepsTheStatusBarAboveThePage) {
  auto dir = templateFolder("services");
  std::string error;
  ASSERT_TRUE(AppFolderTemplate("org.example.services", "Services").write(dir, error)) << error;
  FolderBundle bundle(dir);
  // The null default makes a missing key fail is_string instead of throwing.
  EXPECT_TRUE(bundle.infoDictionary().value("NSLocationWhenInUseUsageDescription", json()).is_string());
  TVLConfigParser parser;
  TVLXMLParser::parseFile((dir / "config.xml").string(), parser);
  EXPECT_EQ(parser.settings.tavolinSettingForKey("statusbaroverlayswebview"), "false");
  std::filesystem::remove_all(dir);
}

// Gives a path of this process's own, with whatever an earlier run left there removed. The folder
// itself is not made, so a test can check that a refused write left nothing behind.
std::filesystem::path templateFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tavolin-template-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

// Run and install would fall back to another identifier than the one the developer asked for.
TEST(AppFolderTemplate, RefusesAnIdentifierThatIsNotAnApplicationId) {
  auto dir = templateFolder("badid");
  // In order: characters that are not allowed, nothing at all, a single part, an empty part in the
  // middle and at the end, a part that starts with a digit at either end, and a letter outside
  // ASCII.
  for (std::string id : {"not an id!", "", "single", "org..example", "org.example.",
                         "1org.example", "org.example.1app", "org.ex\xc3\xa4mple.app"}) {
    std::string error;
    EXPECT_FALSE(AppFolderTemplate(id, "Name").write(dir, error)) << id;
    // rfind from position 0 can match only at the start, so this checks the beginning of the
    // message, which quotes the identifier as it was given.
    EXPECT_EQ(error.rfind("\"" + id + "\" is not a valid application id: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The refusal has to come before the first folder is made.
    EXPECT_FALSE(std::filesystem::exists(dir)) << id;
  }
}

// The dialogs service's beep finds its sound in a new folder, as a short 16-bit mono PCM tone.
TEST(AppFolderTemplate, ShipsTheBeepSoundWhereTheDialogsServiceLooksForIt) {
  auto dir = templateFolder("beep");
  std::string error;
  ASSERT_TRUE(AppFolderTemplate("org.example.beep", "Beep").write(dir, error)) << error;
  auto path = FolderBundle(dir).pathForResource("beep", "wav", "TVLNotification.bundle");
  ASSERT_TRUE(path);
  std::ifstream in(*path, std::ios::binary);
  std::string wav{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(wav, AppFolderTemplate::beepWAV());
  // The fixed offsets below count on a 44-byte header with the samples right after it. The ASSERT
  // ends the test before field could read past a shorter string.
  ASSERT_GT(wav.size(), 44u);
  // Reads a little-endian number by going from its last byte to its first. The bytes 10 00 (hex)
  // at offset 34 first give 0, then 0 << 8 | 0x10, which is 16.
  auto field = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | std::uint8_t(wav[at + i]);
    return value;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own tag and length, 8 bytes. The data size at 40 leaves out the
  // whole header, 44 bytes.
  EXPECT_EQ(field(4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(field(20, 2), 1u);  // PCM
  EXPECT_EQ(field(22, 2), 1u);  // mono
  EXPECT_EQ(field(34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(field(40, 4), wav.size() - 44);
  // The data size divided by the bytes per second at offset 28 is the length of the tone: 3200
  // bytes at 16000 a second would last 0.2 seconds.
  double seconds = double(field(40, 4)) / field(28, 4);
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 0.5);
  std::filesystem::remove_all(dir);
}

TEST(DesktopEntry, PassesTheURLAndClaimsTheSchemes) {
  // A URL scheme cannot contain a space, so "bad scheme" has to be missing from the MimeType line,
  // while the plus in other+x is allowed and stays.
  nlohmann::json info = {{"CFBundleDisplayName", "My App"},
                         {"CFBundleIdentifier", "org.example.myapp"},
                         {"CFBundleURLTypes",
                          {{{"CFBundleURLSchemes", {"myapp", "bad scheme", "other+x"}}}}}};
  DesktopEntry entry("/usr/bin/tavolin", "/usr/share/org.example.myapp", info, "org.example.myapp");
  std::string text = entry.text();
  EXPECT_EQ(entry.fileName(), "org.example.myapp.desktop");
  // Whatever starts the entry puts the URL to open in place of %u, which is how a link reaches the
  // application.
  EXPECT_NE(text.find("Exec=/usr/bin/tavolin run /usr/share/org.example.myapp %u\n"), std::string::npos);
  EXPECT_NE(text.find("MimeType=x-scheme-handler/myapp;x-scheme-handler/other+x;\n"), std::string::npos);
  EXPECT_NE(text.find("Name=My App\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=org.example.myapp\n"), std::string::npos);
}

// Launchers that split Exec lines themselves take quotes for part of the program's name.
TEST(DesktopEntry, QuotesOnlyArgumentsThatMustBeQuoted) {
  struct Case {
    const char* folder;
    const char* exec;
  };
  // Spaces, dollar signs and parentheses call for quotes. The dollar also gets two backslashes in
  // the file, because the line is unescaped twice, once as a value of the file and once as a
  // quoted argument: \\$ becomes \$ and then $. A percent sign would start a field code such as
  // %u, so it is doubled, but needs no quotes.
  const Case cases[] = {
      {"/home/u/apps/shop", "Exec=tavolin run /home/u/apps/shop %u\n"},
      {"/home/u/My App", "Exec=tavolin run \"/home/u/My App\" %u\n"},
      {"/home/u/a$b", "Exec=tavolin run \"/home/u/a\\\\$b\" %u\n"},
      {"/home/u/100%", "Exec=tavolin run /home/u/100%% %u\n"},
      {"/home/u/(x)", "Exec=tavolin run \"/home/u/(x)\" %u\n"},
  };
  for (const auto& c : cases) {
    std::string text = DesktopEntry("tavolin", c.folder, nlohmann::json::object()).text();
    EXPECT_NE(text.find(c.exec), std::string::npos) << text;
    // These entries are made without the last argument, the icon's name, and then have no Icon
    // line rather than an empty one.
    EXPECT_EQ(text.find("Icon="), std::string::npos);
  }
}

TEST(AppPackage, NamesThePackageAfterTheApplication) {
  struct Case {
    const char* info;
    const char* package;
    const char* version;
  };
  // Debian package names allow neither capitals nor underscores, so org.Example.My_App becomes
  // org.example.my-app. The version "v1 beta" is not usable and is replaced by 0.0.0. Without an
  // identifier the name is built from the folder's, here shop.
  const Case cases[] = {
      {R"({"CFBundleIdentifier": "org.Example.My_App", "CFBundleShortVersionString": "2.1"})",
       "org.example.my-app", "2.1"},
      {R"({"CFBundleIdentifier": "org.example.app", "CFBundleShortVersionString": "v1 beta"})",
       "org.example.app", "0.0.0"},
      {R"({"CFBundleShortVersionString": "1.0.0"})", "org.tavolin.apps.shop", "1.0.0"},
  };
  for (const auto& c : cases) {
    test::TestApp app;
    app.write("Info.json", c.info);
    // The last case takes its name from the folder, so the package is made from a subfolder with a
    // known name and not from the temporary folder itself.
    auto folder = app.root() / "shop";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(app.root() / "Info.json", folder / "Info.json");
    AppPackage package(folder);
    EXPECT_EQ(package.packageName(), c.package) << c.info;
    EXPECT_EQ(package.version(), c.version) << c.info;
  }
}

TEST(AppPackage, TakesTheMaintainerAsDebiansToolsDo) {
  struct Case {
    const char* email;
    const char* name;
    std::optional<std::string> maintainer;
  };
  // An address that already comes with a name is taken whole. A bare one gets its name from
  // DEBFULLNAME, or from the user's account if that is unset or empty. A name without an address
  // gives no maintainer.
  const Case cases[] = {
      {"ann@example.com", "Ann Example", "Ann Example <ann@example.com>"},
      {"Ann Example <ann@example.com>", nullptr, "Ann Example <ann@example.com>"},
      {"ann@example.com", nullptr, std::string(g_get_real_name()) + " <ann@example.com>"},
      {"ann@example.com", "", std::string(g_get_real_name()) + " <ann@example.com>"},
      {nullptr, "Ann Example", std::nullopt},
  };
  for (const auto& c : cases) {
    // A null unsets the variable, so that neither the developer's shell nor the case before can
    // supply a value.
    c.email ? setenv("DEBEMAIL", c.email, 1) : unsetenv("DEBEMAIL");
    c.name ? setenv("DEBFULLNAME", c.name, 1) : unsetenv("DEBFULLNAME");
    EXPECT_EQ(AppPackage::maintainerFromEnvironment(), c.maintainer) << (c.email ? c.email : "none");
  }
  unsetenv("DEBEMAIL");
  unsetenv("DEBFULLNAME");
}

// What dpkg-deb lists of a package: one path a line.
std::string contentsOf(const std::filesystem::path& deb) {
  std::string listing;
  FILE* pipe = popen(("dpkg-deb --contents '" + deb.string() + "'").c_str(), "r");
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) listing += buffer;
  if (pipe) pclose(pipe);
  return listing;
}

// What the application runs, not the sources and tools of its build.
TEST(AppPackage, HoldsWhatTheApplicationRunsButNotItsHiddenEntriesNorEarlierPackages) {
  test::TestApp app;
  app.write("Info.json", R"({"CFBundleIdentifier": "org.example.shop", "CFBundleShortVersionString": "1.2",
                             "CFBundleDisplayName": "Shop", "CFBundleIconFile": "art/shop.svg"})");
  // The line breaks and runs of spaces are there to be folded: the package's description has to
  // read "Sells things." in the end.
  app.write("config.xml", "<widget><description>\n  Sells   things.\n</description></widget>");
  app.write("www/index.html", "<p>shop</p>");
  app.write("www/.DS_Store", "");
  app.write("TVLNotification.bundle/beep.wav", "");
  app.write("art/shop.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  app.write("art/sketch.xcf", "");
  app.write(".git/config", "");
  app.write("dist/org.example.shop_1.1_all.deb", "an earlier package");
  for (const char* build : {"node_modules/x/index.js", "src/main.ts", "package.json", "tsconfig.json"})
    app.write(build, "");
  // Without an address there is no maintainer, so build has to fail and name the variable that is
  // needed.
  unsetenv("DEBEMAIL");
  std::string error;
  EXPECT_FALSE(AppPackage(app.root()).build(app.root() / "dist", error));
  EXPECT_NE(error.find("DEBEMAIL"), std::string::npos);

  setenv("DEBEMAIL", "ann@example.com", 1);
  // The package goes into dist, a part of the folder being packaged that already holds an older
  // one. The listing below shows that neither gets into the new package.
  auto deb = AppPackage(app.root()).build(app.root() / "dist", error);
  unsetenv("DEBEMAIL");
  ASSERT_TRUE(deb) << error;
  EXPECT_EQ(deb->filename(), "org.example.shop_1.2_all.deb");
  std::string contents = contentsOf(*deb);
  // The line break after each path ties it to the end of its line, so a longer file name that
  // merely starts the same does not match.
  for (const char* path : {"./usr/share/org.example.shop/www/index.html\n",
                           "./usr/share/org.example.shop/config.xml\n",
                           "./usr/share/org.example.shop/TVLNotification.bundle/beep.wav\n",
                           "./usr/share/org.example.shop/art/shop.svg\n",
                           "./usr/share/applications/org.example.shop.desktop\n",
                           "./usr/share/icons/hicolor/scalable/apps/org.example.shop.svg\n",
                           "./usr/share/doc/org.example.shop/changelog.gz\n"})
    EXPECT_NE(contents.find(path), std::string::npos) << path << contents;
  // An empty listing, as from a dpkg-deb that failed, would pass these checks; the ones above for
  // files that must be there catch that.
  for (const char* left : {".git", ".DS_Store", "dist", "node_modules", "/src/", "package.json",
                           "tsconfig.json", "sketch.xcf"})
    EXPECT_EQ(contents.find(left), std::string::npos) << left << contents;
  // Asked for a single field, dpkg-deb prints its value without the field's name: the synopsis
  // first, then the long text with a leading space on each line.
  FILE* pipe = popen(("dpkg-deb --field '" + deb->string() + "' Description").c_str(), "r");
  char buffer[4096];
  std::string description;
  while (pipe && fgets(buffer, sizeof buffer, pipe)) description += buffer;
  if (pipe) pclose(pipe);
  // A one-word name alone is a synopsis Debian's checks refuse.
  EXPECT_EQ(description, "Shop, a web application that runs with Tavolin\n Sells things.\n");
}

TEST(AppIcon, TakesTheNamedFileOrDrawsOne) {
  test::TestApp app;
  auto icons = app.root() / "icons";
  std::string error;
  // No icon file is named, so one is drawn. Its size is read back from the file and has to match
  // the 256x256 folder it is put in.
  auto drawn = AppIcon(nlohmann::json{{"CFBundleDisplayName", "Shop"}}, app.root()).writeInto(icons, "a.b", error);
  ASSERT_TRUE(drawn) << error;
  EXPECT_EQ(*drawn, icons / "hicolor/256x256/apps/a.b.png");
  int width = 0, height = 0;
  EXPECT_TRUE(gdk_pixbuf_get_file_info(drawn->c_str(), &width, &height));
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);

  app.write("www/icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  AppIcon svg(nlohmann::json{{"CFBundleIconFile", "www/icon.svg"}}, app.root());
  // An SVG fits any size, so it goes into the scalable folder and keeps its extension.
  EXPECT_EQ(svg.writeInto(icons, "a.b", error), icons / "hicolor/scalable/apps/a.b.svg");
  // A file outside the folder is not the application's icon; one is drawn instead.
  AppIcon outside(nlohmann::json{{"CFBundleIconFile", "../../etc/icon.svg"}}, app.root());
  // Only the target is asked for here; the PNG name in the 256x256 folder is the one a drawn icon
  // gets.
  EXPECT_EQ(outside.pathIn(icons, "a.b"), icons / "hicolor/256x256/apps/a.b.png");
  app.write("www/broken.png", "not a picture");
  // A named file inside the folder that is not a picture is an error, with no fallback to a drawn
  // icon.
  EXPECT_FALSE(AppIcon(nlohmann::json{{"CFBundleIconFile", "www/broken.png"}}, app.root())
                   .writeInto(icons, "a.b", error));
  EXPECT_NE(error.find("cannot use the icon"), std::string::npos);
}

}  // namespace
}  // namespace tvl
