/*
 * Loads pages in the real web view and checks what content of an origin may do: run bridge
 * commands, load inside the page, or be handed to the system's opener. A test gives ServiceHarness
 * a page script, config entries and sometimes body markup, while LocalHttpServer plays the remote
 * sites. Outcomes come back mostly as host log lines, where reported text follows "E2E: ". Pages
 * run asynchronously, so a test waits for a line that marks progress before it counts others or
 * looks at what was opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServiceHarness.h"
#include "support/LocalHttpServer.h"
#include "XdgAppFolders.h"

namespace tvl::test {
namespace {

LocalHttpServer::Reply html(const std::string& body) {
  return {200, "<!doctype html><meta charset='utf-8'>" + body, {{"Content-Type", "text/html"}}};
}

// Lets a remote server hand out the bridge's module as its own file. A path that cannot be opened
// gives an empty text, which shows only later, when the page never logs its line.
std::string bridgeModule() {
  std::ifstream in(TAVOLIN_JS_PATH);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A command posted straight to the handler, as embedded content would; one of `padding` more
// characters goes the way of large commands.
std::string rawCommand(const std::string& line, int padding = 0) {
  // The line lands unescaped in a single-quoted script string, so it must hold no apostrophe or
  // backslash. The page makes the padding itself, which keeps the served markup short.
  return "<script>window.webkit.messageHandlers.tavolin.postMessage(JSON.stringify("
         "[null, 'Console', 'logLevel', ['LOG', '" + line + "' + ' '.repeat(" +
         std::to_string(padding) + ")]]));</script>";
}

// Both remote addresses are allowed for navigation, so their frames do load and it is the bridge
// that turns their messages down. Two servers give two origins, which lets the log tell the small
// command's refusal from the large one's.
TEST(TrustE2E, ARemoteFrameGetsNoServicesWhileAFrameOfTheAppDoes) {
  LocalHttpServer remote;
  remote.answer("/frame.html", html(rawCommand("E2E: the remote frame ran a command")));
  LocalHttpServer large;
  large.answer("/frame.html", html(rawCommand("E2E: the remote frame ran a large command", 70000)));
  // The page itself is the app's frame: within a frame it posts straight to the handler and
  // calls a service through the module.
  ServiceHarness host(R"(
    if (window.top === window) {
      const frame = document.createElement('iframe');
      frame.src = 'index.html?frame';
      document.body.appendChild(frame);
      return;
    }
    window.webkit.messageHandlers.tavolin.postMessage(
      JSON.stringify([null, 'Console', 'logLevel', ['LOG', 'E2E: the app frame posted']]));
    // The host's way for large commands is its own world's, out of the page's reach.
    report('the app frame sees ' + typeof window.__tavolinPostCommand);
    report('the app frame got ' + await tavolin.sqlite.echo('x'));
  )", "<allow-navigation href='" + remote.address() + "/*' /><allow-navigation href='" +
             large.address() + "/*' />", {},
      "<iframe src='" + remote.address() + "/frame.html'></iframe><iframe src='" + large.address() +
          "/frame.html'></iframe>");
  // The app frame posts and reports its other lines before it awaits the echo, so those are
  // counted below without waits of their own.
  ASSERT_TRUE(host.waitForLog("E2E: the app frame got x", 10));
  EXPECT_TRUE(host.waitForLog("Dropped a bridge message from a document the app does not trust: "
                              "origin '" + remote.address() + "'", 5));
  EXPECT_EQ(host.log.count("E2E: the app frame posted"), 1);
  // The text is the common beginning of the small and the large command's lines.
  EXPECT_EQ(host.log.count("E2E: the remote frame ran a"), 0);
  EXPECT_TRUE(host.waitForLog("Dropped a bridge message from a document the app does not trust: "
                              "origin '" + large.address() + "'", 5));
  EXPECT_EQ(host.log.count("E2E: the app frame sees undefined"), 1);
}

TEST(TrustE2E, AMainFramePageThatAllowNavigationNamesReachesTheBridge) {
  LocalHttpServer remote;
  remote.answer("/tavolin.js", {200, bridgeModule(), {{"Content-Type", "text/javascript"}}});
  remote.answer("/main.html", html("<script src='tavolin.js'></script><script>tavolin.ready().then(() => "
                                   "tavolin.console.log('E2E: the remote main frame is served'));</script>"));
  ServiceHarness host("location.href = '" + remote.address() + "/main.html';",
                      "<allow-navigation href='" + remote.address() + "/*' />");
  EXPECT_TRUE(host.waitForLog("E2E: the remote main frame is served", 10));
}

// Both addresses match the allow-intent entry and neither has an allow-navigation entry, so only
// the kind of navigation, a frame's load or a link's click, sets them apart. The pauses give each
// time to be decided before "done".
TEST(TrustE2E, AnEmbeddedIntentIsCancelledWhileATappedLinkIsHandedOver) {
  LocalHttpServer remote;
  std::string intent = remote.address() + "/embedded.html";
  std::string tapped = remote.address() + "/tapped.html";
  ServiceHarness host(R"(
    await new Promise((resolve) => setTimeout(resolve, 500));
    document.getElementById('link').click();
    await new Promise((resolve) => setTimeout(resolve, 500));
    report('done');
  )", "<allow-intent href='http://*/*' />", {},
                      "<iframe src='" + intent + "'></iframe><a id='link' href='" + tapped + "'>link</a>");
  ASSERT_TRUE(host.waitForLog("E2E: done", 10));
  // Comparing the whole list also rules out a second opening of the tapped link.
  EXPECT_EQ(host.opener->opened, std::vector<std::string>{tapped});
  EXPECT_TRUE(remote.requests().empty());  // neither was loaded in the page
}

TEST(TrustE2E, AppFilesServeAndPlayFromTheAppsFoldersOnly) {
  auto documents = XdgAppFolders("org.tavolin.e2e.services").documentsFolder();
  // Without overwriting, a clip left by an earlier run would make the copy throw.
  std::filesystem::copy_file(TAVOLIN_E2E_CLIP, documents / "clip.mov",
                             std::filesystem::copy_options::overwrite_existing);
  // The absolute path follows the prefix directly, as in "/_app_file_/etc/passwd". The video is
  // muted because web engines may refuse to play sound without a user's gesture.
  ServiceHarness host(R"(
    const status = async (path) => (await fetch('/_app_file_' + path)).status;
    report('statuses ' + [await status(')" + (documents / "clip.mov").string() + R"('),
                          await status('/etc/passwd')].join(' '));
    const video = document.createElement('video');
    video.muted = true;
    video.src = '/_app_file_)" + (documents / "clip.mov").string() + R"(';
    video.addEventListener('ended', () => report('the clip played to its end'));
    video.addEventListener('error', () => report('media error ' + video.error.code));
    document.body.append(video);
    video.play().catch((error) => report('play: ' + error));
  )");
  ASSERT_TRUE(host.waitForLog("E2E: statuses", 10));
  EXPECT_EQ(host.log.count("E2E: statuses 200 404"), 1);
  EXPECT_TRUE(host.waitForLog("E2E: the clip played to its end", 30));
}

}  // namespace
}  // namespace tvl::test
