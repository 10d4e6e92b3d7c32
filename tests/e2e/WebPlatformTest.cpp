// What pages do as in a browser, through the real launcher in a home of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "LauncherRun.h"
#include "support/LocalHttpServer.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFeatures = R"(
  <content src="index.html" />
  <preference name="scheme" value="app" />
  <preference name="hostname" value="localhost" />
  <feature name="IntentAndNavigationFilter"><param name="ios-package" value="TVLIntentAndNavigationFilter" /><param name="onload" value="true" /></feature>
  <feature name="Console"><param name="ios-package" value="TVLLogger" /></feature>
)";

// An application whose start page runs `script`; `elements` go into config.xml.
void writeApp(const TestApp& app, const std::string& id, const std::string& script,
              const std::string& elements = "") {
  // The extra elements are appended after the common ones as plain text, so a caller passes
  // complete elements.
  app.writeConfig(kFeatures + elements);
  // The id is spliced into the JSON as it stands, so it must hold no quote or backslash.
  app.write("Info.json",
            R"({"CFBundleIdentifier": ")" + id + R"(", "CFBundleDisplayName": "Web"})");
  // The script sits inside the body, so document.body already exists when it runs. It is not
  // escaped: a closing script tag within it would end it early.
  app.write("www/index.html",
            "<!doctype html><meta charset='utf-8'><title>Web</title><body>"
            "<script>\n" +
                script + "\n</script></body>");
}

LocalHttpServer::Reply html(const std::string& body) {
  return {200, "<!doctype html><meta charset='utf-8'>" + body, {{"Content-Type", "text/html"}}};
}

// The address carries the server's own port, so a page that may reach two servers needs one
// element for each.
std::string allowNavigation(const LocalHttpServer& server) {
  return "<allow-navigation href='" + server.address() + "/*' />";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, the same as an empty file.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files below `folder` by their path in it, with their contents.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // With the error_code forms, a folder that doesn't exist yet yields an empty map instead of an
  // exception, so a caller may poll before anything was saved.
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (it->is_regular_file())
      files[fs::relative(it->path(), folder).string()] = contentOf(it->path());
  }
  return files;
}

// Tests the condition before the clock, so it is tried at least once even with zero seconds, then
// again about every 20 ms. The limit is in microseconds: 5 seconds become 5,000,000. Time spent
// inside the condition counts too, and a slow one can overrun the limit.
bool waitUntil(const std::function<bool()>& done, double seconds) {
  gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    g_usleep(20000);
  }
  return true;
}

TEST(WebPlatformE2E, TheAppsDownloadsAreSavedUnderNewNamesAndARemoteFramesAreRefused) {
  // The length is explicit because the text holds a NUL, at which the plain constructor would stop
  // after 5 characters. With it, all 15 bytes are kept, and a download that alters or cuts binary
  // data fails the comparison.
  const std::string siteBytes = std::string("site \0\x01\xff bytes\n", 15);
  LocalHttpServer exporter;
  exporter.answer("/export", {200,
                              "a,b\n1,2\n",
                              {{"Content-Type", "text/csv"},
                               {"Content-Disposition", "attachment; filename=\"export.csv\""}}});
  // The redirect has no file name of its own, so the second export can only be named by the answer
  // it leads to.
  exporter.answer("/moved", {302, "", {{"Location", "/export"}}});
  LocalHttpServer remote;
  // Here the frame's own script clicks a download link, while the navigating frame below reaches
  // its attachment by changing its location; both ways must be refused.
  remote.answer("/frame.html", html("<a id='a' download href='payload.sh'>x</a>"
                                    "<script>document.getElementById('a').click();</script>"));
  remote.answer("/payload.sh", {200, "echo owned\n", {{"Content-Type", "text/plain"}}});
  // A frame that navigates itself to an attachment.
  remote.answer("/navigating.html", html("<script>location.href = 'attached.sh';</script>"));
  remote.answer("/attached.sh",
                {200,
                 "echo owned\n",
                 {{"Content-Type", "text/plain"},
                  {"Content-Disposition", "attachment; filename=\"attached.sh\""}}});
  PrivateHome home;
  fs::create_directories(home.downloads());
  // Takes the name before the launcher starts: the page's blob of the same name must become "made
  // (1).txt" and leave this content alone.
  std::ofstream(home.downloads() / "made.txt") << "kept";
  TestApp app;
  app.write("www/report.txt", siteBytes);
  // The pauses keep the downloads in sequence, so which one gets the plain name and which the
  // number is predictable. Calls without a name leave the download attribute off, so those links
  // are ordinary navigations that the Content-Disposition header turns into downloads. The last
  // line logs location.href to show that none of them moved the page away.
  writeApp(app, "org.tavolin.e2e.downloads", R"(
    const download = (href, name) => {
      const link = document.createElement('a');
      link.href = href;
      if (name !== undefined) link.download = name;
      document.body.append(link);
      link.click();
    };
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    (async () => {
      download('report.txt', '');
      await pause(700);
      download('report.txt', '');
      await pause(700);
      download('report.txt', 'named by the link.txt');
      await pause(700);
      download(URL.createObjectURL(new Blob(['made by the page'])), 'made.txt');
      await pause(700);
      download(')" + exporter.address() + R"(/export');
      await pause(700);
      download(')" + exporter.address() + R"(/moved');
      await pause(700);
      for (const page of ['frame.html', 'navigating.html']) {
        const frame = document.createElement('iframe');
        frame.src = ')" + remote.address() + R"(/' + page;
        document.body.append(frame);
      }
      await pause(1500);
      console.log('E2E: done at ' + location.href);
    })();
  )",
           allowNavigation(exporter) + allowNavigation(remote));
  LauncherRun run(app, home);
  // The script's pauses alone take 6 x 700 + 1500 ms, or 5.7 seconds, of the 30 allowed.
  ASSERT_TRUE(run.waitForLine("E2E: done at app://localhost/index.html", 30));
  std::map<std::string, std::string> expected = {{"report.txt", siteBytes},
                                                 {"report (1).txt", siteBytes},
                                                 {"named by the link.txt", siteBytes},
                                                 {"made.txt", "kept"},
                                                 {"made (1).txt", "made by the page"},
                                                 {"export.csv", "a,b\n1,2\n"},
                                                 {"export (1).csv", "a,b\n1,2\n"}};
  // The page's last line says nothing about files still being written, so the count is polled
  // first. Reaching it with "at least" lets a surplus file end the wait too; the exact comparison
  // that follows then reports it.
  EXPECT_TRUE(
      waitUntil([&] { return filesBelow(home.downloads()).size() >= expected.size(); }, 10));
  EXPECT_EQ(filesBelow(home.downloads()), expected);
  for (const auto& name : {"report.txt", "report (1).txt", "made (1).txt", "export.csv"})
    EXPECT_EQ(run.count("INFO: Downloaded '" + (home.downloads() / name).string() + "'"), 1) << name;
  for (const auto& file : {"/payload.sh", "/attached.sh"})
    EXPECT_EQ(run.count("ERROR Refused a download that no document of the app started: url='" +
                        remote.address() + file + "'"),
              1)
        << file;
  // Searches the whole home rather than the downloads folder, so a refused payload left under
  // another name or in another folder is found as well.
  for (const auto& [path, content] : filesBelow(home.root()))
    EXPECT_EQ(content.find("echo owned"), std::string::npos) << path;
  // An answer that became a download is no failed load.
  EXPECT_EQ(run.count("Internal navigation rejected"), 0);
  EXPECT_EQ(run.count("Failed to load webpage"), 0);
}

TEST(WebPlatformE2E, ADownloadThatCannotBeSavedIsReported) {
  PrivateHome home;
  // With a regular file at the folder's path, creating anything below it fails with "Not a
  // directory", the reason looked for in the log.
  std::ofstream(home.downloads()) << "a file where the folder should be";
  TestApp app;
  app.write("www/report.txt", "report");
  writeApp(app, "org.tavolin.e2e.downloadfails", R"(
    ['report.txt', URL.createObjectURL(new Blob(['made']))].forEach((href, i) => setTimeout(() => {
      const link = document.createElement('a');
      link.href = href;
      link.download = 'made.txt';
      link.click();
    }, 700 * i));
  )");
  LauncherRun run(app, home);
  for (const auto& name : {"report.txt", "made.txt"}) {
    EXPECT_TRUE(run.waitForLine("failed: cannot create " + (home.downloads() / name).string() +
                                ": Not a directory"))
        << name;
  }
  EXPECT_EQ(run.count("ERROR The download of url='app://localhost/report.txt' failed"), 1);
}

// WebKit refuses port 9 without a word; on the other port nothing listens. The host loads the
// first (a developer URL), the page navigates to the second.
TEST(WebPlatformE2E, AFailedLoadIsToldAndShowsTheErrorPageUnderTheAppsOrigin) {
  struct Case {
    std::string target;
    // True passes the target to the launcher as --dev-url; false lets the start page navigate
    // there by script.
    bool hostLoads;
  };
  const Case cases[] = {
      {"http://127.0.0.1:9/", true},
      {"http://127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort()) + "/", false}};
  for (const auto& c : cases) {
    PrivateHome home;
    TestApp app;
    // URLSearchParams decodes the query, so the logged message has its blanks back and can be
    // matched as plain text.
    app.write("www/error.html",
              "<!doctype html><script src='tavolin.js'></script><script>"
              "console.log('E2E: error page ' + "
              "location.origin + ' ' + new URLSearchParams(location.search)"
              ".get('error'));</script>");
    // The port wildcard admits both targets, so what fails is the load itself and not the
    // navigation rules.
    writeApp(app, "org.tavolin.e2e.errorpage",
             c.hostLoads ? "" : "location.href = '" + c.target + "';",
             "<preference name='ErrorUrl' value='error.html' />"
             "<allow-navigation href='http://127.0.0.1:*/*' />");
    std::vector<std::string> arguments;
    if (c.hostLoads) arguments = {"--dev-url", c.target};
    LauncherRun run(app, home, arguments);
    // The expected text stops before the engine's own description, which differs between the two
    // failures.
    EXPECT_TRUE(
        run.waitForLine("E2E: error page app://localhost Failed to load webpage with error: "))
        << c.target;
    // Matches the address up to the message's first word, so the encoding of the blanks after it
    // doesn't matter.
    EXPECT_EQ(run.count("app://localhost/error.html?error=Failed"), 1) << c.target;
  }
}

// With AllowNewWindows off (the default) a window the page opens on a click loads in place of
// the page, under the same rules as a link: an external one goes to the desktop's browser.
TEST(WebPlatformE2E, AnExternalWindowTheMainFrameOpensGoesToTheBrowserAndThePageStays) {
  PrivateHome home;
  TestApp app;
  // The button fills the window, so a click at any point hits it. It disables itself on the first
  // click because the test may click repeatedly, and a second window.open would add a second
  // browser entry.
  writeApp(app, "org.tavolin.e2e.newwindow", R"(
    const button = document.createElement('button');
    button.style.cssText = 'position:fixed;inset:0;width:100%;height:100%';
    button.textContent = 'open';
    button.onclick = () => {
      if (button.disabled) return;
      button.disabled = true;
      console.log('E2E: clicked');
      window.open('https://example.invalid/opened?x=1', '_blank');
      setTimeout(() => console.log('E2E: alive at ' + location.href), 1500);
    };
    document.body.append(button);
    console.log('E2E: ready');
  )",
           "<allow-intent href='https://*/*' />");
  LauncherRun run(app, home);
  ASSERT_TRUE(run.waitForLine("E2E: ready"));
  // The launch view takes the clicks until it has faded.
  ASSERT_TRUE(
      waitUntil([&] { return run.click(200, 200) && run.waitForLine("E2E: clicked", 1); }, 15));
  // Logged 1.5 seconds after window.open, with the address unchanged, so the page was neither
  // replaced nor unloaded.
  EXPECT_TRUE(run.waitForLine("E2E: alive at app://localhost/index.html"));
  EXPECT_TRUE(waitUntil([&] { return !home.browsed().empty(); }, 5));
  // Comparing the whole list checks both that the URL arrived with its query intact and that it
  // was opened once.
  EXPECT_EQ(home.browsed(), std::vector<std::string>{"https://example.invalid/opened?x=1"});
}

}  // namespace
}  // namespace tvl::test
