#include <gtest/gtest.h>

#include "platform/common/FolderBundle.h"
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
  EXPECT_EQ(bundle.stringForInfoDictionaryKey("List"), "");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("List"), nlohmann::json::array({1}));
  EXPECT_TRUE(bundle.objectForInfoDictionaryKey("Absent").is_null());

  for (const char* bad : {"[1, 2]", "{broken", ""}) {
    app.write("Info.json", bad);
    EXPECT_EQ(FolderBundle(app.root()).infoDictionary(), nlohmann::json::object()) << bad;
  }
}

}  // namespace
}  // namespace tvl
