/*
 * Checks how a bundle finds files in an application folder and reads its Info.json, including what
 * it reports when that file cannot be used.
 */
#include <gtest/gtest.h>

#include "FolderBundle.h"
#include "support/TestApp.h"

namespace tvl {
namespace {

TEST(FolderBundle, FindsResourcesInsideTheApplicationFolderOnly) {
  test::TestApp app;
  app.write("www/index.html", "");
  app.write("www/css/app.css", "");
  app.write("config.xml", "");
  FolderBundle bundle(app.root());
  auto root = app.root();
  struct Case {
    const char* name;
    const char* type;
    const char* directory;
    std::optional<std::filesystem::path> found;
  };
  // The resolved path decides, not the presence of dots: ../config.xml from www is still inside
  // the root and is found, while paths that climb out give nothing, even to a file that exists. A
  // leading slash counts from the application folder, folders can be found too, and an empty name
  // does not stand for the directory itself.
  const Case cases[] = {
      {"config.xml", "", "", root / "config.xml"},
      {"config", "xml", "", root / "config.xml"},
      {"app.css", "", "www/css", root / "www/css/app.css"},
      {"app.css", "", "/www/css", root / "www/css/app.css"},
      {"css/app.css", "", "www", root / "www/css/app.css"},
      {"css", "", "www", root / "www/css"},
      {"../config.xml", "", "www", root / "config.xml"},
      {"missing.html", "", "www", std::nullopt},
      {"", "", "www", std::nullopt},
      {"passwd", "", "../../../../../../etc", std::nullopt},
      {"../../../../../../../etc/passwd", "", "www", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), c.found)
        << c.name << " in " << c.directory;
  EXPECT_EQ(bundle.bundlePath(), root);
}

TEST(FolderBundle, ReadsTheInformationDictionary) {
  test::TestApp app;
  app.write("Info.json", R"({"CFBundleExecutable": "Shop", "List": [1]})");
  FolderBundle bundle(app.root());
  EXPECT_EQ(bundle.stringForInfoDictionaryKey("CFBundleExecutable"), "Shop");
  // A value that is not a string reads as empty; it is not converted.
  EXPECT_EQ(bundle.stringForInfoDictionaryKey("List"), "");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("List"), nlohmann::json::array({1}));
  EXPECT_TRUE(bundle.objectForInfoDictionaryKey("Absent").is_null());

  EXPECT_FALSE(bundle.infoDictionaryProblem());

  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"[1, 2]", "1:1: the information dictionary must be a JSON object"},
      {"{broken", "1:2: syntax error while parsing object key - invalid literal; last read: '{b'; "
                  "expected string literal"},
      {"{\n  \"A\": 1,\n  \"B\" 2\n}", "3:7: syntax error while parsing object separator - "
                                     "unexpected number literal; expected ':'"},
      {"", "1:1: syntax error while parsing value - unexpected end of input; expected '[', '{', "
           "or a literal"},
  };
  for (const auto& c : cases) {
    app.write("Info.json", c.text);
    FolderBundle broken(app.root());
    // A broken file still leaves an empty object, so lookups keep working and the problem is
    // reported separately.
    EXPECT_EQ(broken.infoDictionary(), nlohmann::json::object()) << c.text;
    EXPECT_EQ(broken.infoDictionaryProblem(), c.problem) << c.text;
  }
}

}  // namespace
}  // namespace tvl
