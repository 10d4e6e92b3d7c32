/*
 * Checks how the app's scheme handler answers requests for files of the site, for files under the
 * app file prefix and for the built-in page module. The fixture writes a small site, starts a host
 * with the "app" scheme and reads the handler back from the web view's configuration. Most plain
 * GETs go through the web view. Requests that need an initiator, a method or a foreign scheme are
 * built by hand and given to the handler directly. Either way the simulated task records
 * responses, bodies and finishes, and the tests read them as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "WebHost.h"
#include "platform/AppFolders.h"
#include "runtime/TVLPluginClasses.h"
#include "web/TVLPageModule.h"
#include "web/TVLURLSchemeHandler.h"

namespace tvl {

// Takes over requests whose path holds "/taken" and records the stops it is given.
class SchemeTaker : public TVLPlugin {
 public:
  // Answers true or false here, not an empty optional. With false the handler goes on to serve the
  // request itself, which the other tests rely on because this plugin is started for them too.
  std::optional<bool> overrideSchemeTask(const std::shared_ptr<SchemeTask>& task) override {
    return task->request().url.find("/taken") != std::string::npos;
  }
  bool stopSchemeTask(const std::shared_ptr<SchemeTask>&) override {
    ++stops;
    return true;
  }
  // Static because the tests have no hold on the plugin instance the host creates. The count
  // outlives a test, so a test that reads it sets it to 0 first.
  static inline int stops = 0;
};
TVL_REGISTER_PLUGIN(SchemeTaker)

namespace {

using test::preference;

std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

class SchemeHandlerTest : public testing::Test {
 protected:
  // The files and the start feature must be in place before the host starts, since the web view
  // gets its scheme handler from that start.
  void SetUp() override {
    host.app.write("www/css/site.css", "body{}");
    host.app.write("www/media/clip.MP4", "0123456789");
    host.app.write("www/dir.v1/inner.txt", "x");
    host.app.write("www/sub/index.html", "<p>sub</p>");
    host.app.write("www/data/README", "read me");
    // The length is given because the bytes end in a NUL, which a plain C string would drop. The
    // blob keeps its four bytes.
    host.app.write("www/data/blob", std::string("\x01\x02\xff\x00", 4));
    host.app.write("www/data/notes.v2", "plain notes");
    host.app.write("secret.txt", "outside the site");
    host.app.write("photos/x.jpg", "jpeg bytes");
    host.start(preference("scheme", "app") + test::startupFeature("Taker", "SchemeTaker"));
  }

  // The handler the web view was configured with for the app's scheme.
  SchemeHandler& appHandler() { return *host.webView()->configuration().schemeHandlers.at("app"); }
  std::shared_ptr<SimSchemeTask> request(const std::string& url) {
    auto task = host.webView()->startSchemeTask(url);
    EXPECT_TRUE(task) << url;
    return task;
  }

  test::WebHost host;
};

struct PathCase {
  std::string path;
  int status;
  std::string contentType;
  std::string body;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase. A failing case is then shown by its path instead of a dump of its bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.path;
}

const std::string kHTML = "text/html; charset=utf-8";

class SchemeHandlerPaths : public SchemeHandlerTest,
                           public testing::WithParamInterface<PathCase> {};

TEST_P(SchemeHandlerPaths, AnswerWithTheFileOrNotFound) {
  const PathCase& c = GetParam();
  auto task = request("app://localhost" + c.path);
  ASSERT_EQ(task->responses.size(), 1u);
  const auto& response = task->responses[0];
  EXPECT_TRUE(response.isHTTP);
  EXPECT_EQ(response.statusCode, c.status);
  // The URL comes back as it was asked, not tidied: a request for /css/../css/site.css is answered
  // under that same spelling.
  EXPECT_EQ(response.url, "app://localhost" + c.path);
  // The whole map is compared, so an extra header fails the case as much as a missing one.
  std::map<std::string, std::string> headers = {{"Content-Type", c.contentType},
                                                {"Cache-Control", "no-cache"}};
  // A found file states its size, for example 6 for "body{}". A 404 carries no length at all.
  if (c.status == 200) headers["Content-Length"] = std::to_string(c.body.size());
  EXPECT_EQ(response.headerFields, headers);
  // An empty expected body means that no data was delivered, not that one empty piece was.
  if (c.body.empty()) {
    EXPECT_TRUE(task->bodies.empty());
  } else {
    ASSERT_EQ(task->bodies.size(), 1u);
    EXPECT_EQ(text(task->bodies[0]), c.body);
  }
  EXPECT_EQ(task->finishCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemeHandlerPaths,
    testing::Values(PathCase{"", 200, kHTML, "<p>start</p>"},
                    PathCase{"/", 200, kHTML, "<p>start</p>"},
                    PathCase{"/products/42", 200, kHTML, "<p>start</p>"},
                    PathCase{"/css", 200, kHTML, "<p>start</p>"},
                    PathCase{"/css/site.css", 200, "text/css; charset=utf-8", "body{}"},
                    PathCase{"/css/../css/site.css", 200, "text/css; charset=utf-8", "body{}"},
                    PathCase{"/missing.js", 404, "text/javascript; charset=utf-8", ""},
                    PathCase{"/dir.v1", 404, "application/octet-stream", ""},
                    PathCase{"/media/none.mp3", 404, "audio/mpeg", ""},
                    // A folder is its index page; a file is itself, typed by its content when
                    // its name does not tell.
                    PathCase{"/sub/", 200, kHTML, "<p>sub</p>"},
                    PathCase{"/sub", 200, kHTML, "<p>sub</p>"},
                    PathCase{"/data/README", 200, "text/plain; charset=utf-8", "read me"},
                    PathCase{"/data/notes.v2", 200, "text/plain; charset=utf-8", "plain notes"},
                    PathCase{"/data/blob", 200, "application/octet-stream", std::string("\x01\x02\xff\x00", 4)},
                    // Nothing outside the site, however the climb is written.
                    PathCase{"/../secret.txt", 404, "text/plain; charset=utf-8", ""},
                    PathCase{"/%2e%2e/secret.txt", 404, "text/plain; charset=utf-8", ""},
                    PathCase{"/css/%2E%2E/%2e%2e/secret.txt", 404, "text/plain; charset=utf-8", ""},
                    PathCase{"/css/..%2f..%2fsecret.txt", 404, "text/plain; charset=utf-8", ""}));

// The absolute path follows the prefix directly, so the URL reads /_app_file_/ and then the rest
// of the path from the file system's root.
TEST_F(SchemeHandlerTest, ServesAFileOfTheAppFolderUnderTheAppFilePrefixWithItsType) {
  std::string file = (host.app.root() / "photos" / "x.jpg").string();
  auto task = request("app://localhost/_app_file_" + file);
  ASSERT_EQ(task->responses.size(), 1u);
  EXPECT_EQ(task->responses[0].statusCode, 200);
  EXPECT_EQ(task->responses[0].headerFields.at("Content-Type"), "image/jpeg");
  EXPECT_EQ(text(task->bodies.at(0)), "jpeg bytes");
}

TEST_F(SchemeHandlerTest, TheAppFilePrefixServesOnlyTheAppsOwnFolders) {
  namespace fs = std::filesystem;
  auto& folders = *host.sim->platform.appFolders;
  fs::path documents = folders.documentsFolder();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is requested.
  std::ofstream(documents / "note.txt") << "mine";
  std::ofstream(folders.temporaryFolder() / "shared.txt") << "shared";
  // By its text a path through this link lies inside Documents, so the handler has to judge where
  // the path really leads.
  fs::create_directory_symlink("/etc", documents / "etc");
  // A folder beside Documents whose name begins with its name is not inside it.
  fs::path sibling = documents.string() + "-old";
  fs::create_directories(sibling);
  std::ofstream(sibling / "old.txt") << "not the app's";
  // Opening a FIFO for reading normally blocks until a writer appears. A handler that tried to
  // read this one would hang the test, so it has to be refused for not being a regular file.
  ASSERT_EQ(mkfifo((documents / "fifo.txt").c_str(), 0600), 0);
  test::TestApp elsewhere;  // a folder of the user outside the application's
  elsewhere.write("private.txt", "not the app's");
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {(documents / "note.txt").string(), 200},
      {(folders.temporaryFolder() / "shared.txt").string(), 200},
      {"/etc/passwd", 404},
      {(elsewhere.root() / "private.txt").string(), 404},
      {(documents / "etc" / "passwd").string(), 404},  // a link that leads out
      {(sibling / "old.txt").string(), 404},
      {(documents / "fifo.txt").string(), 404},
      {documents.string() + "/..%2f..%2f..%2f..%2f..%2fetc/passwd", 404},
  };
  for (const auto& c : cases) {
    auto task = request("app://localhost/_app_file_" + c.path);
    ASSERT_EQ(task->responses.size(), 1u) << c.path;
    EXPECT_EQ(task->responses[0].statusCode, c.status) << c.path;
    EXPECT_EQ(task->bodies.empty(), c.status == 404) << c.path;
  }
}

// Media skips the HTTP form: there are no header fields, and type and length travel in the
// response itself. The upper-case MP4 shows that the extension is matched without regard to case.
// A missing media file still gets an HTTP 404, as /media/none.mp3 does in the table.
TEST_F(SchemeHandlerTest, AnswersMediaAsAPlainResponseWithItsLength) {
  auto task = request("app://localhost/media/clip.MP4");
  ASSERT_EQ(task->responses.size(), 1u);
  const auto& response = task->responses[0];
  EXPECT_FALSE(response.isHTTP);
  EXPECT_TRUE(response.headerFields.empty());
  EXPECT_EQ(response.mimeType, "video/mp4");
  EXPECT_EQ(response.expectedContentLength, 10);
  EXPECT_EQ(text(task->bodies.at(0)), "0123456789");
  EXPECT_EQ(task->finishCount, 1);
}

// Scheme and host are compared without regard to case, but as a whole. A longer host that merely
// begins with "localhost" is refused, and so is the same host with a port. A blob URL is judged by
// the origin written inside it.
TEST_F(SchemeHandlerTest, AnswersOnlyTheAppsOwnDocuments) {
  struct Case {
    std::string initiator;
    int status;
  } cases[] = {
      {"", 200},  // the engine does not say
      {"app://localhost", 200},
      {"APP://LocalHost", 200},
      {"app://localhost/sub/index.html", 200},  // a referrer
      {"blob:app://localhost/b5a22675-dd5a-4343-a37f-c48410ad86ba", 200},  // a worker it made
      {"blob:http://127.0.0.1:8000/b5a22675-dd5a-4343-a37f-c48410ad86ba", 403},
      {"blob:null/b5a22675-dd5a-4343-a37f-c48410ad86ba", 403},
      {"http://127.0.0.1:8000", 403},
      {"http://127.0.0.1:8000/frame.html", 403},
      {"app://localhost.evil.example", 403},
      {"app://localhost:8080", 403},
      {"null", 403},
  };
  for (const auto& c : cases) {
    URLRequest request{"app://localhost/css/site.css"};
    request.initiator = c.initiator;
    auto task = std::make_shared<SimSchemeTask>(request);
    appHandler().startURLSchemeTask(*host.webView(), task);
    ASSERT_EQ(task->responses.size(), 1u) << c.initiator;
    EXPECT_EQ(task->responses[0].statusCode, c.status) << c.initiator;
    // A refused request gets a response and a finish like a served one, but no data, so the page's
    // load ends instead of hanging.
    EXPECT_EQ(task->bodies.empty(), c.status == 403) << c.initiator;
    EXPECT_EQ(task->finishCount, 1) << c.initiator;
  }
}

TEST_F(SchemeHandlerTest, AnotherSchemeGetsNotFound) {
  auto task = std::make_shared<SimSchemeTask>(URLRequest{"other://localhost/index.html"});
  appHandler().startURLSchemeTask(*host.webView(), task);
  ASSERT_EQ(task->responses.size(), 1u);
  EXPECT_EQ(task->responses[0].statusCode, 404);
  EXPECT_TRUE(task->bodies.empty());
}

// The four paths cover a file, the start page, a 404 and the plain media response. The GET of the
// same URL supplies the expected values, so the two methods can't drift apart.
TEST_F(SchemeHandlerTest, HeadGetsTheStatusAndHeadersOfAGetWithoutTheBody) {
  for (std::string path : {"/css/site.css", "/", "/missing.js", "/media/clip.MP4"}) {
    std::string url = "app://localhost" + path;
    auto get = request(url);
    URLRequest headRequest{url};
    headRequest.httpMethod = "HEAD";
    auto head = std::make_shared<SimSchemeTask>(headRequest);
    appHandler().startURLSchemeTask(*host.webView(), head);
    ASSERT_EQ(head->responses.size(), 1u) << path;
    const auto& expected = get->responses.at(0);
    const auto& answered = head->responses[0];
    EXPECT_EQ(answered.isHTTP, expected.isHTTP) << path;
    EXPECT_EQ(answered.statusCode, expected.statusCode) << path;
    EXPECT_EQ(answered.headerFields, expected.headerFields) << path;
    EXPECT_EQ(answered.mimeType, expected.mimeType) << path;
    EXPECT_EQ(answered.expectedContentLength, expected.expectedContentLength) << path;
    EXPECT_TRUE(head->bodies.empty()) << path;
    EXPECT_EQ(head->finishCount, 1) << path;
  }
}

TEST_F(SchemeHandlerTest, ASiteWithoutItsOwnPageModuleGetsTheHosts) {
  // Written after the host has started and still served, so the handler has to look at the site
  // folder when the request comes.
  host.app.write("www/own/tavolin.js", "// the site's own");
  std::string builtIn(TVLPageModule::source());
  // If the built-in source were empty, the body comparison below would pass even when nothing was
  // delivered.
  ASSERT_NE(builtIn.find("tavolin"), std::string::npos);
  struct Case {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {"/tavolin.js", 200, builtIn},
      {"/pages/tavolin.js", 200, builtIn},  // a page in a folder, by a relative URL
      {"/own/tavolin.js", 200, "// the site's own"},
      {"/mytavolin.js", 404, ""},
      {"/tavolin.json", 404, ""},
  };
  for (const auto& c : cases) {
    auto task = request("app://localhost" + c.path);
    ASSERT_EQ(task->responses.size(), 1u) << c.path;
    EXPECT_EQ(task->responses[0].statusCode, c.status) << c.path;
    // The search is limited to position 0, so this asks whether the type begins with
    // text/javascript. That holds for the 404 of /mytavolin.js too, but not for /tavolin.json.
    EXPECT_EQ(task->responses[0].headerFields.at("Content-Type").rfind("text/javascript", 0) == 0,
              c.path.ends_with(".js")) << c.path;
    EXPECT_EQ(task->bodies.empty() ? "" : text(task->bodies[0]), c.body) << c.path;
    EXPECT_EQ(task->finishCount, 1) << c.path;
  }
}

// Once a plugin has taken a task the handler must neither answer nor finish it, because the task
// is the plugin's to complete. A later stop goes to that plugin as well.
TEST_F(SchemeHandlerTest, APluginMayTakeTheRequestAndItsStop) {
  SchemeTaker::stops = 0;
  auto task = request("app://localhost/taken/x.json");
  EXPECT_TRUE(task->responses.empty());
  EXPECT_EQ(task->finishCount, 0);
  host.webView()->stopSchemeTask(task);
  EXPECT_EQ(SchemeTaker::stops, 1);
}

// Extensions are given without their dot and in either case. An empty one counts as HTML, and an
// unknown one falls back to plain bytes.
TEST(SchemeHandler, KnowsTheMediaExtensionsAndTypes) {
  EXPECT_TRUE(TVLURLSchemeHandler::isMediaExtension("MP4"));
  EXPECT_TRUE(TVLURLSchemeHandler::isMediaExtension("flac"));
  EXPECT_FALSE(TVLURLSchemeHandler::isMediaExtension("webm"));
  EXPECT_EQ(TVLURLSchemeHandler::getMimeType(""), "text/html");
  EXPECT_EQ(TVLURLSchemeHandler::getMimeType("woff2"), "font/woff2");
  EXPECT_EQ(TVLURLSchemeHandler::getMimeType("WASM"), "application/wasm");
  EXPECT_EQ(TVLURLSchemeHandler::getMimeType("nosuchtype"), "application/octet-stream");
}

}  // namespace
}  // namespace tvl
