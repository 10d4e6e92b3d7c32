/*
 * Checks how SocialSharing turns a reference from the page into a file URL or an image. A
 * reference can be a package path, a file: URL, a data URI or an http: address. For the last two,
 * getFile() writes the content into the documents folder and returns the URL of that place even if
 * nothing could be written, so the tests check the path and the content separately. The plugin
 * also remembers the latest stored file, which is the one that cleanup removes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/AppFolders.h"
#include "plugins/sharing/SSURLEncoding.h"
#include "plugins/sharing/SocialSharing.h"
#include "runtime/TVLBase64.h"
#include "support/SimHost.h"
#include "support/LocalHttpServer.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;

// The empty braces make the end-of-stream iterator. A file that is missing reads as an empty
// string, so a comparison fails instead of throwing.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string base64(const std::string& text) {
  return base64Encode(TVLBytes(text.begin(), text.end()));
}

class SharingFilesTest : public ::testing::Test {
 protected:
  SharingFilesTest()
      : host_({.features = {{"SocialSharing", "SocialSharing"}},
               .prepare = [](TestApp& app) { app.write("www/img/a.txt", "packaged"); }}),
        sharing_(host_.plugin<SocialSharing>("SocialSharing")),
        documents_(host_.sim->platform.appFolders->documentsFolder()) {}

  // A missing or unparsable URL gives an empty path, which matches none of the expected places.
  fs::path pathOf(const std::optional<std::string>& fileURL) {
    auto url = fileURL ? URL::parse(*fileURL) : std::nullopt;
    return url ? fs::path(url->path()) : fs::path();
  }

  // This has to stay first: sharing_ and documents_ are initialised from it.
  SimHost host_;
  std::shared_ptr<SocialSharing> sharing_;
  fs::path documents_;
};

TEST(SSURLEncodedString, EscapesWhatAURIMayNotHoldAndLaterHashes) {
  // Escapes already in the text stay as they are, so %20 does not become %2520. Reserved
  // characters pass through, the first # is kept and later ones become %23. Other text is escaped
  // byte by byte: the two UTF-8 bytes of the accented letter give %C3%A9.
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"http://a.b/c d#x#y", "http://a.b/c%20d#x%23y"},
      {"http://a.b/c%20d?q=1&r=/s", "http://a.b/c%20d?q=1&r=/s"},
      {"a\"<>{}|\\^`[]b", "a%22%3C%3E%7B%7D%7C%5C%5E%60%5B%5Db"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"-_.!~*'();/?:@&=+$,", "-_.!~*'();/?:@&=+$,"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SSURLEncodedString(c.text), c.encoded) << c.text;
}

TEST(SocialSharingNames, AttachmentBasenamesAndMimeTypes) {
  // After "base64:" the name runs up to "//", or to the end when there is none. Other references
  // lose only their query and keep the folders in front.
  struct Case {
    const char* reference;
    const char* name;
  } cases[] = {
      {"base64:notes.txt//SGVsbG8=", "notes.txt"},
      {"https://x.org/a/report.pdf?sig=1", "https://x.org/a/report.pdf"},
      {"/tmp/plain.png", "/tmp/plain.png"},
      {"base64:no-separator", "no-separator"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SocialSharing::getBasenameFromAttachmentPath(c.reference), c.name) << c.reference;
  EXPECT_EQ(SocialSharing::getMimeTypeFromFileExtension("pdf"), "application/pdf");
  EXPECT_EQ(SocialSharing::getMimeTypeFromFileExtension("PNG"), "image/png");
  EXPECT_EQ(SocialSharing::getMimeTypeFromFileExtension("qqq"), "application/octet-stream");
  EXPECT_EQ(SocialSharing::getMimeTypeFromFileExtension(""), "application/octet-stream");
  // No extension gives no type, while an empty or unknown one gives the general binary type.
  EXPECT_FALSE(SocialSharing::getMimeTypeFromFileExtension(std::nullopt));
  // Decoding is strict: a line break inside the text or missing padding gives no data at all.
  EXPECT_FALSE(SocialSharing::dataFromBase64String("SGVs\nbG8="));
  EXPECT_FALSE(SocialSharing::dataFromBase64String("SGVsbG8"));
  EXPECT_EQ(SocialSharing::dataFromBase64String("SGVsbG8="), (TVLBytes{'H', 'e', 'l', 'l', 'o'}));
}

TEST_F(SharingFilesTest, ReferencesBecomeFileURLs) {
  auto bundle = host_.app.root().string();
  EXPECT_EQ(pathOf(sharing_->getFile("www/img/a.txt")), bundle + "/www/img/a.txt");
  // In both file: cases the path is what follows "file:/", so three slashes leave two and two
  // leave one.
  EXPECT_EQ(pathOf(sharing_->getFile("file:///tmp/x.pdf")), "//tmp/x.pdf");
  EXPECT_EQ(pathOf(sharing_->getFile("file://tmp/x.pdf")), "/tmp/x.pdf");
  // An assets-library reference gets no special treatment: it is taken as a path relative to the
  // working directory, and no image comes of it.
  EXPECT_EQ(pathOf(sharing_->getFile("assets-library://asset/1.JPG")),
            fs::current_path() / "assets-library://asset/1.JPG");
  EXPECT_FALSE(sharing_->getFile(nullptr));
  EXPECT_FALSE(sharing_->getImage("assets-library://asset/1.JPG"));
}

TEST_F(SharingFilesTest, DataURIsAreStoredUnderTheirNames) {
  // The df: part gives the name, otherwise it is "attachment" plus the type's extension. Only the
  // last path component is kept, apostrophes and zero bytes are dropped, and a bare ".." falls
  // back to "attachment". The length 31 counts the text up to and including the comma; without it
  // the string would end at the zero byte.
  struct Case {
    std::string uri;
    const char* stored;
  } cases[] = {
      {"data:application/pdf;base64," + base64("%PDF"), "attachment.pdf"},
      {"data:application/pdf;df:invoice.pdf;base64," + base64("%PDF"), "invoice.pdf"},
      {"data:text/plain;df:it's.txt;base64," + base64("%PDF"), "its.txt"},
      // Names cannot leave the documents folder.
      {"data:text/plain;df:../../escape.txt;base64," + base64("%PDF"), "escape.txt"},
      {"data:text/plain;df:/etc/passwd;base64," + base64("%PDF"), "passwd"},
      {"data:text/plain;df:..;base64," + base64("%PDF"), "attachment"},
      {std::string("data:text/plain;df:..\0x;base64,", 31) + base64("%PDF"), "..x"},
  };
  for (const auto& c : cases) {
    fs::path path = pathOf(sharing_->getFile(c.uri));
    EXPECT_EQ(path, documents_ / c.stored) << c.uri;
    EXPECT_EQ(contents(path), "%PDF") << c.uri;
    // The remembered file moves on with each call.
    EXPECT_EQ(sharing_->tempStoredFile(), path.string());
  }
  EXPECT_FALSE(fs::exists(documents_.parent_path() / "escape.txt"));
}

TEST_F(SharingFilesTest, InvalidBase64StoresNothingButStillNamesTheFile) {
  fs::path path = pathOf(sharing_->getFile("data:image/png;base64,@@@@"));
  EXPECT_EQ(path, documents_ / "attachment.png");
  // A returned URL is no proof of a stored file: callers have to check that it exists.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SharingFilesTest, CleanupRemovesOnlyTheLatestStoredFile) {
  auto first = pathOf(sharing_->getFile("data:text/plain;df:one.txt;base64," + base64("1")));
  auto second = pathOf(sharing_->getFile("data:text/plain;df:two.txt;base64," + base64("2")));
  // Only one path is remembered, and storing two.txt has replaced one.txt there.
  sharing_->cleanupStoredFiles();
  EXPECT_TRUE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  sharing_->cleanupStoredFiles();  // already gone: ignored
  // Cleanup deletes the file but does not clear the remembered path.
  EXPECT_EQ(sharing_->tempStoredFile(), second.string());
}

TEST_F(SharingFilesTest, ImagesDecodeFromDataFilesAndThePackage) {
  auto codec = host_.sim->platform.imageCodec;
  // One red and one blue pixel, four bytes each. Width and height differ, so swapping them would
  // be noticed.
  Image pixel{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  auto jpeg = codec->encodeJPEG(pixel, 1.0);
  ASSERT_TRUE(jpeg);
  std::string bytes(jpeg->begin(), jpeg->end());
  host_.app.write("www/pic.jpg", bytes);
  host_.app.write("loose.jpg", bytes);
  // The same bytes are reached in four ways: inside the reference, by package path, by file: URL
  // and by absolute path.
  for (std::string reference :
       {"data:image/jpeg;base64," + base64Encode(*jpeg), std::string("www/pic.jpg"),
        "file://" + (host_.app.root() / "loose.jpg").string(),
        (host_.app.root() / "loose.jpg").string()}) {
    auto image = sharing_->getImage(reference);
    ASSERT_TRUE(image) << reference;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
  }
  // This file exists but is text, so the failure comes from decoding and not from reading.
  EXPECT_FALSE(sharing_->getImage("www/img/a.txt"));
  EXPECT_FALSE(sharing_->getImage(nullptr));
}

class SharingDownloadTest : public SharingFilesTest {
 protected:
  std::string url(const std::string& path) const { return server_.address() + path; }

  LocalHttpServer server_;
};

TEST_F(SharingDownloadTest, DownloadsAreNamedByTheirHeadersOrTheirURL) {
  server_.answer("/files/report.pdf", {200, "report", {}});
  server_.answer(
      "/get", {200, "disposed", {{"Content-Disposition", "attachment; filename=\"q'uoted.pdf\""}}});
  server_.answer("/sneaky",
                 {200, "sneaky", {{"Content-Disposition", "attachment; filename=../../x.sh"}}});
  // A Content-Disposition name wins over the last part of the address, and the query never counts.
  // Header names get the same cleaning as data URIs: the apostrophe goes, the double quotes stay,
  // and ../../x.sh shrinks to x.sh.
  struct Case {
    std::string path;
    std::string stored;
    const char* body;
  } cases[] = {
      {"/files/report.pdf", "report.pdf", "report"},
      {"/files/report.pdf?version=2&x=y", "report.pdf", "report"},
      {"/get?id=7", "\"quoted.pdf\"", "disposed"},
      {"/sneaky", "x.sh", "sneaky"},
  };
  for (const auto& c : cases) {
    fs::path path = pathOf(sharing_->getFile(url(c.path)));
    EXPECT_EQ(path, documents_ / c.stored) << c.path;
    EXPECT_EQ(contents(path), c.body) << c.path;
  }
  // One request for the bytes, one for the headers.
  EXPECT_EQ(server_.requests().size(), 2 * std::size(cases));
}

// A server's header in another encoding (Latin-1 is common) is logged, not a reason to throw.
// The HTTP client reads header values as UTF-8: the byte it cannot read is U+FFFD in the name,
// which the page is then told as it is stored.
TEST_F(SharingDownloadTest, AHeaderThatIsNotUTF8StillNamesTheDownload) {
  server_.answer("/latin", {200, "latin", {{"Content-Disposition", "attachment; filename=caf\xE9.pdf"}}});
  // Declared outside the macro, whose statement runs in a block of its own, so that the result can
  // be checked afterwards.
  std::optional<std::string> stored;
  ASSERT_NO_THROW(stored = sharing_->getFile(url("/latin")));
  ASSERT_TRUE(stored);
  EXPECT_EQ(pathOf(stored), documents_ / "caf\xEF\xBF\xBD.pdf");
  EXPECT_EQ(contents(pathOf(stored)), "latin");
}

TEST_F(SharingDownloadTest, AFailedDownloadStoresNothingButAnswersItsPath) {
  // No reply is set for this path, so the server answers 404; the name still comes from the
  // address, but the error body must not be stored under it.
  fs::path missing = pathOf(sharing_->getFile(url("/nothing/here.pdf")));
  EXPECT_EQ(missing, documents_ / "here.pdf");
  EXPECT_FALSE(fs::exists(missing));
  // No server at all on this port.
  fs::path unreachable = pathOf(sharing_->getFile("http://127.0.0.1:9/gone.txt"));
  EXPECT_EQ(unreachable, documents_ / "gone.txt");
  EXPECT_FALSE(fs::exists(unreachable));
}

}  // namespace
}  // namespace tvl::test
