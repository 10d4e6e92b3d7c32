/*
 * Checks which documents reach the app's services and which navigations are loaded, refused or
 * handed to the desktop. Local servers play the other origins, the preferences given to the
 * harness grant or withhold access to them, and pages try the bridge with a raw command whose text
 * shows up in the log if it ran. Handed over URLs are read from the recording opener. Something
 * that must not happen leaves no line to wait for, so such checks follow a refusal message, a
 * later report or a fixed spell of main loop.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "ServiceHarness.h"
#include "support/LocalHttpServer.h"
#include "XdgAppFolders.h"
#include "web/TVLIntentAndNavigationFilter.h"

namespace tvl::test {
namespace {

LocalHttpServer::Reply html(const std::string& body) {
  return {200, "<!doctype html><meta charset='utf-8'>" + body, {{"Content-Type", "text/html"}}};
}

// Lets a test server offer the same bridge module as the application folder, so that a page of
// another origin can load it from its own address.
std::string bridgeModule() {
  std::ifstream in(TAVOLIN_JS_PATH);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A command posted straight to the handler, as embedded content would; one of `padding` more
// characters goes the way of large commands.
std::string rawCommand(const std::string& line, int padding = 0) {
  // The text lands inside a single-quoted JavaScript string, so it must not contain a single quote
  // or a backslash. The page builds the padding itself, which keeps the markup short even for
  // 70,000 characters.
  return "<script>window.webkit.messageHandlers.tavolin.postMessage(JSON.stringify("
         "[null, 'Console', 'logLevel', ['LOG', '" + line + "' + ' '.repeat(" +
         std::to_string(padding) + ")]]));</script>";
}

TEST(TrustE2E, ARemoteFrameGetsNoServicesWhileAFrameOfTheAppDoes) {
  LocalHttpServer remote;
  remote.answer("/frame.html", html(rawCommand("E2E: the remote frame ran a command")));
  // A second server has a different port and therefore a different origin, so the refusal of the
  // large command can be told from that of the small one in the log.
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
  // An echoed answer shows that a call from the app's own frame goes to the host and comes back,
  // not merely that a message was accepted.
  ASSERT_TRUE(host.waitForLog("E2E: the app frame got x", 10));
  // The app's frame loads the same index page, with the remote frames in its markup, so a refusal
  // may be logged more than once. That is why it is waited for and not counted.
  EXPECT_TRUE(host.waitForLog("Dropped a bridge message from a document the app does not trust: "
                              "origin '" + remote.address() + "'", 5));
  EXPECT_EQ(host.log.count("E2E: the app frame posted"), 1);
  // This is the common beginning of both remote texts, so it matches the small and the large
  // command alike.
  EXPECT_EQ(host.log.count("E2E: the remote frame ran a"), 0);
  EXPECT_TRUE(host.waitForLog("Dropped a bridge message from a document the app does not trust: "
                              "origin '" + large.address() + "'", 5));
  // The page's typeof gives "undefined" for a name that its own script world does not have.
  EXPECT_EQ(host.log.count("E2E: the app frame sees undefined"), 1);
}

// The grant has the same form as in the test before, but here the remote page takes the main
// frame, and that makes the difference between being dropped and being served. The module's
// relative address resolves to the remote server, so nothing of the app folder is used after the
// navigation.
TEST(TrustE2E, AMainFramePageThatAllowNavigationNamesReachesTheBridge) {
  LocalHttpServer remote;
  remote.answer("/tavolin.js", {200, bridgeModule(), {{"Content-Type", "text/javascript"}}});
  remote.answer("/main.html", html("<script src='tavolin.js'></script><script>tavolin.ready().then(() => "
                                   "tavolin.console.log('E2E: the remote main frame is served'));</script>"));
  ServiceHarness host("location.href = '" + remote.address() + "/main.html';",
                      "<allow-navigation href='" + remote.address() + "/*' />");
  EXPECT_TRUE(host.waitForLog("E2E: the remote main frame is served", 10));
}

TEST(TrustE2E, AnEmbeddedIntentIsCancelledWhileATappedLinkIsHandedOver) {
  LocalHttpServer remote;
  std::string intent = remote.address() + "/embedded.html";
  std::string tapped = remote.address() + "/tapped.html";
  // Both addresses match the allow-intent entry, so the entry alone does not decide. The first
  // pause gives the embedded frame time to be dealt with before the click, the second gives the
  // link time to reach the opener.
  ServiceHarness host(R"(
    await new Promise((resolve) => setTimeout(resolve, 500));
    document.getElementById('link').click();
    await new Promise((resolve) => setTimeout(resolve, 500));
    report('done');
  )", "<allow-intent href='http://*/*' />", {},
                      "<iframe src='" + intent + "'></iframe><a id='link' href='" + tapped + "'>link</a>");
  ASSERT_TRUE(host.waitForLog("E2E: done", 10));
  // Comparing the whole list proves two things at once: the tapped link arrived exactly once, and
  // the frame's address did not arrive.
  EXPECT_EQ(host.opener->opened, std::vector<std::string>{tapped});
  EXPECT_TRUE(remote.requests().empty());  // neither was loaded in the page
}

TEST(TrustE2E, AppFilesServeAndPlayFromTheAppsFoldersOnly) {
  // The identifier has to equal the CFBundleIdentifier the harness writes to Info.json. Otherwise
  // the clip would land in a folder that is not this app's.
  auto documents = XdgAppFolders("org.tavolin.e2e.services").documentsFolder();
  // The folder lies outside the harness's own application folder and may still hold the clip of an
  // earlier run, so an existing copy is replaced.
  std::filesystem::copy_file(TAVOLIN_E2E_CLIP, documents / "clip.mov",
                             std::filesystem::copy_options::overwrite_existing);
  // The script is pieced together around the clip's path, which therefore must not contain a
  // single quote. The video is muted because web engines commonly refuse to start sound without a
  // user's gesture.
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
  // The first status belongs to the clip in the documents folder, the second to a file that exists
  // on the system but lies outside the app's folders: it is answered as not found.
  EXPECT_EQ(host.log.count("E2E: statuses 200 404"), 1);
  // The ended event comes after playback has run through, so this needs at least the clip's own
  // length and shows more than a successful first request.
  EXPECT_TRUE(host.waitForLog("E2E: the clip played to its end", 30));
}

}  // namespace
}  // namespace tvl::test

namespace tvl::test {
namespace {

// A real click of the user's at (x, y) of the window. Tests run beside each other on one display,
// where windows overlap: this one is raised first.
void clickAt(ServiceHarness& host, int x, int y) {
  // Gives the window time to lay out and draw, so that the element is where the coordinates say.
  host.spend(0.3);
  // The search by process id keeps to windows of this test program, and the coordinates are
  // relative to the window found, not to the screen.
  std::string command = "xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                        " | head -n 1 | xargs -I{} xdotool windowraise {} mousemove --window {} " +
                        std::to_string(x) + " " + std::to_string(y) + " click 1";
  // The main loop stands still while the command runs, so the click is handled in the wait that
  // follows. A failed assertion leaves this function but not the calling test.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  host.spend(0.3);
}

// A frame placed where `clickAt(host, 150, 250)` lands.
std::string frameAtTheClick(const std::string& url) {
  // The frame covers 0 to 300 across and 200 to 300 down, which puts the point (150, 250) at its
  // centre.
  return "<iframe src='" + url + "' style='position:fixed;left:0;top:200px;width:300px;"
         "height:100px;border:0'></iframe>";
}

std::string buttonFillingTheFrame(const std::string& onclick) {
  // The button fills the frame, so a click anywhere in it counts. The script reaches it as b
  // because browsers expose elements with an id as global names.
  return "<button id='b' style='position:fixed;inset:0;width:100%;height:100%'>go</button>"
         "<script>b.onclick = () => { " + onclick + " };</script>";
}

// A frame of another origin, with the user's click, never gets its page into a main frame: not
// through a new window (a file the web view would not let it open itself, or a page of its own,
// in place or in a window), nor by navigating the page.
TEST(TrustE2E, AFrameOfAnotherOriginCannotReplaceThePageOnAClick) {
  auto folder = std::filesystem::path(testing::TempDir()) / "trust-evil";
  std::filesystem::create_directories(folder);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a page asks for it.
  std::ofstream(folder / "evil.html") << rawCommand("E2E: the evil page reached the bridge");
  auto file = "file://" + (folder / "evil.html").string();
  const std::string windows = "<preference name='AllowNewWindows' value='true' />";
  const std::string window = "Refused a new window that a frame inside the page asked for";
  const std::string navigation = "A frame inside the page may not navigate it";
  // Each case holds the click handler, additional preferences and the refusal expected in the log.
  // The third repeats the second with new windows allowed, to show that this setting does not lift
  // the refusal for a frame of another origin.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"window.open('" + file + "');", "", window},
      {"window.open('/evil.html');", "", window},
      {"window.open('/evil.html');", windows, window},
      {"top.location = '/evil.html';", "", navigation},
  };
  for (const auto& [onclick, preferences, refusal] : cases) {
    // Every case gets new servers and a new host, and with the host a new log, so the counts below
    // start from zero.
    LocalHttpServer remote;
    remote.answer("/frame.html", html(buttonFillingTheFrame(onclick)));
    remote.answer("/evil.html", html(rawCommand("E2E: the evil page reached the bridge")));
    // The page's last report comes 2.5 seconds after "ready", while the click follows about 0.8
    // seconds after it. The line can therefore appear only if the page survived the click.
    ServiceHarness host("report('ready'); setTimeout(() => report('the app page stayed'), 2500);",
                        "<allow-navigation href='" + remote.address() + "/*' />" + preferences, {},
                        frameAtTheClick(remote.address() + "/frame.html"));
    ASSERT_TRUE(host.waitForLog("E2E: ready", 10));
    host.spend(0.5);
    clickAt(host, 150, 250);
    EXPECT_TRUE(host.waitForLog("E2E: the app page stayed", 8)) << onclick << preferences;
    host.spend(0.5);
    EXPECT_EQ(host.log.count("E2E: the evil page reached the bridge"), 0) << onclick << preferences;
    EXPECT_EQ(host.log.count(refusal), 1) << onclick << preferences;
    // The refused navigation must not surface as a load error of the page either.
    EXPECT_EQ(host.log.count("Failed to load webpage"), 0) << onclick << preferences;
  }
}

// Only a link the main frame follows goes to the desktop (a window it opens is one): neither a
// frame that a click inserts, nor a frame through an allowed redirector, nor the page's script
// through it.
TEST(TrustE2E, OnlyALinkTheUserFollowsInThePageIsHandedOver) {
  // The first server is covered by allow-intent alone, the second by allow-navigation as well. Its
  // redirects thus start as permitted navigations and turn into intents on the way.
  LocalHttpServer intents;
  LocalHttpServer redirector;
  auto to = [&](const std::string& name) { return intents.address() + "/" + name; };
  redirector.answer("/frame", {302, "", {{"Location", to("redirected-frame")}}});
  redirector.answer("/page", {302, "", {{"Location", to("redirected-page")}}});
  ServiceHarness host(R"(
    document.getElementById('insert').onclick = () => {
      const frame = document.createElement('iframe');
      frame.src = ')" + to("inserted-frame") + R"(';
      document.body.append(frame);
    };
    document.getElementById('popup').onclick = () => window.open(')" + to("window") + R"(');
    document.getElementById('link').addEventListener('click', () => setTimeout(() => {
      location.href = ')" + redirector.address() + R"(/page';
    }, 1000));
    report('ready');
  )", "<allow-intent href='http://*/*' /><allow-navigation href='" + redirector.address() + "/*' />",
      {},
      "<button id='insert' style='position:fixed;left:0;top:200px;width:300px;height:100px'>"
      "insert</button><button id='popup' style='position:fixed;left:400px;top:200px;width:300px;"
      "height:100px'>popup</button><a id='link' href='" + to("tapped") + "' style='position:fixed;left:0;"
      "top:400px;width:300px;height:100px;display:block'>link</a><iframe src='" +
          redirector.address() + "/frame'></iframe>");
  ASSERT_TRUE(host.waitForLog("E2E: ready", 10));
  host.spend(0.5);
  // The three clicks hit the centres of the insert button, the popup button and the link in turn.
  // The pauses between them let each attempt finish before the next, which fixes the order of the
  // recorded URLs.
  clickAt(host, 150, 250);
  host.spend(1);
  clickAt(host, 550, 250);
  host.spend(1);
  clickAt(host, 150, 450);
  // The link's handler starts the redirected navigation a second after the click, so this wait has
  // to cover that second and the redirect.
  host.spend(3);
  // The inserted frame, the redirected frame and the redirected page have to be missing here,
  // although their addresses match the same allow-intent entry.
  EXPECT_EQ(host.opener->opened, (std::vector<std::string>{to("window"), to("tapped")}));
}

// The launcher's grant for a dev server names its port, the usual one too.
TEST(TrustE2E, TheDevServersGrantCoversItsOwnPortOnly) {
  LocalHttpServer other;
  other.answer("/main.html", html(rawCommand("E2E: another port reached the bridge")));
  // An http address without a port means port 80, and the grant has to say so. If it left the port
  // open, it would also match the test server, which listens on another one.
  auto grant = TVLIntentAndNavigationFilter::allowListEntryFor("http://127.0.0.1/dev.html");
  ServiceHarness host("location.href = '" + other.address() + "/main.html';",
                      "<allow-navigation href='" + grant + "' />");
  EXPECT_TRUE(host.waitForLog("Internal navigation rejected - <allow-navigation> not set for url='" +
                              other.address() + "/main.html'", 10));
  // Gives a page that was loaded in spite of the message time to post its command.
  host.spend(1);
  EXPECT_EQ(host.log.count("E2E: another port reached the bridge"), 0);
}

// Markup for a double-quoted string inside the page's own script.
std::string inScript(std::string markup) {
  // An HTML parser ends a script at its closing tag even inside a string, while JavaScript reads
  // an escaped slash as a plain one. So "</p>" becomes "<\/p>", and the search resumes three
  // characters on, behind the slash just handled. Double quotes in the markup are not escaped, so
  // it must not contain any.
  for (auto at = markup.find("</"); at != std::string::npos; at = markup.find("</", at + 3))
    markup.insert(at + 1, "\\");
  return markup;
}

// Frames the app makes itself load, and nothing is refused or handed over; of them, only those
// of the app's origin reach the services.
TEST(TrustE2E, TheAppsOwnEmptySrcdocDataAndBlobFramesLoad) {
  // The srcdoc frame and the data frame post the same kind of command, but a srcdoc document takes
  // over the origin of the page that made it, while a data document gets an opaque one. The first
  // is therefore served and the second dropped.
  ServiceHarness host(R"(
    const added = (setup) => new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.onload = () => resolve(frame);
      setup(frame);
      document.body.append(frame);
    });
    const posted = (src) => new Promise((resolve) => {
      window.addEventListener('message', (event) => resolve(event.data), { once: true });
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.append(frame);
    });
    const srcdoc = await added((frame) => { frame.srcdoc = "<p>made here</p>)" + inScript(rawCommand("E2E: the srcdoc frame ran a command")) + R"("; });
    report('srcdoc says ' + srcdoc.contentDocument.body.textContent);
    srcdoc.removeAttribute('srcdoc');
    srcdoc.src = 'about:blank';
    await new Promise((resolve) => setTimeout(resolve, 1000));
    report('emptied to ' + srcdoc.contentWindow.location.href + ' holding "' +
           srcdoc.contentDocument.body.textContent + '"');
    report('data says ' + await posted("data:text/html,)" + inScript(rawCommand("E2E: the data frame ran a command")) + R"(<script>parent.postMessage('data', '*')<\/script>"));
    const blob = new Blob(["<script>parent.postMessage('blob', '*')<\/script>"], { type: 'text/html' });
    report('blob says ' + await posted(URL.createObjectURL(blob)));
  )");
  EXPECT_TRUE(host.waitForLog("E2E: srcdoc says made here", 10));
  EXPECT_TRUE(host.waitForLog("E2E: emptied to about:blank holding \"\"", 5));
  EXPECT_TRUE(host.waitForLog("E2E: data says data", 5));
  EXPECT_TRUE(host.waitForLog("E2E: blob says blob", 5));
  EXPECT_EQ(host.log.count("navigation rejected"), 0);
  EXPECT_TRUE(host.opener->opened.empty());
  // Once, as posted (the other line that names it is the frame's text, reported above).
  EXPECT_EQ(host.log.count("LOG: E2E: the srcdoc frame ran a command"), 1);
  EXPECT_EQ(host.log.count("E2E: the data frame ran a command"), 0);
  // An opaque origin is written as "null", which is how the data frame's message appears in the
  // log.
  EXPECT_TRUE(host.waitForLog("Dropped a bridge message from a document the app does not trust: "
                              "origin 'null'", 5));
}

}  // namespace
}  // namespace tvl::test
