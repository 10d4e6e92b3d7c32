/*
 * Checks how LinuxDownload picks the download folder and reserves a file in it, using real files
 * in a temporary folder that each test gets fresh. A reserved file exists on disk at once, so
 * later calls within a test find its name taken.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LinuxDownload.h"

namespace tvl {
namespace {

namespace fs = std::filesystem;

class LinuxDownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "tavolin-downloads-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The name the reserved file got, or the error.
  std::string reserve(const std::string& suggested) {
    std::string error;
    auto path = LinuxDownload::reserve(folder_, suggested, error);
    return path ? path->filename().string() : "error: " + error;
  }

  fs::path folder_;
};

TEST_F(LinuxDownloadTest, ASuggestedNameBecomesAFreshFileOfTheFolderOnly) {
  std::ofstream(folder_ / "archive.tar.gz") << "kept";
  struct Case {
    std::string suggested;
    std::string name;
  };
  // The order matters, as each case leaves its file behind. A number goes before the last
  // extension, only the last part of a path is kept, and a control character becomes a space, the
  // two bytes C2 9B counting as one. Names end at 240 bytes without splitting a character: 239
  // plus a two-byte é makes 241, so the é goes entirely.
  const Case cases[] = {
      {"report.txt", "report.txt"},
      {"report.txt", "report (1).txt"},
      {"report.txt", "report (2).txt"},
      {"archive.tar.gz", "archive.tar (1).gz"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"..", "download"},
      {"", "download (1)"},
      {"a\x1B]0;title\x07\xC2\x9B.txt", "a ]0;title  .txt"},
      {std::string(300, 'x') + ".txt", std::string(240, 'x')},
      {std::string(239, 'x') + "\xC3\xA9", std::string(239, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(reserve(c.suggested), c.name) << c.suggested;
  // The file that was there first must keep its content.
  EXPECT_EQ(std::ifstream(folder_ / "archive.tar.gz").rdbuf()->sgetc(), 'k');
  EXPECT_EQ(fs::file_size(folder_ / "report (1).txt"), 0u);
}

TEST_F(LinuxDownloadTest, AFolderThatCannotHoldTheFileIsAnError) {
  std::ofstream(folder_ / "file") << "not a folder";
  std::string error;
  EXPECT_FALSE(LinuxDownload::reserve(folder_ / "file", "report.txt", error));
  EXPECT_EQ(error, "cannot create " + (folder_ / "file/report.txt").string() + ": Not a directory");
}

TEST_F(LinuxDownloadTest, TheFolderTheEnvironmentNamesComesFirst) {
  g_setenv("XDG_DOWNLOAD_DIR", folder_.c_str(), TRUE);
  EXPECT_EQ(LinuxDownload::folder(), folder_);
  // An empty value counts as unset.
  g_setenv("XDG_DOWNLOAD_DIR", "", TRUE);
  EXPECT_NE(LinuxDownload::folder(), folder_);
  g_unsetenv("XDG_DOWNLOAD_DIR");
}

}  // namespace
}  // namespace tvl
