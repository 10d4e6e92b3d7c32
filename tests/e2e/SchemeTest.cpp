// The app scheme in the real web view: who may load from it, and what it answers.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GRef.h"
#include "ServiceHarness.h"
#include "support/LocalHttpServer.h"
#include "XdgAppFolders.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;

// The tests put files here directly, and the pages ask for them as /_app_file_ followed by the
// absolute path. The id has to be that of the application the harness runs, or the two would look
// in different folders.
fs::path documentsFolder() { return XdgAppFolders("org.tavolin.e2e.services").documentsFolder(); }

std::string replaced(std::string text, const std::string& token, const std::string& value) {
  // The search goes on behind the inserted value, so a value that contains the token is not
  // replaced again: "aDBb" with "xDBx" for "DB" gives "axDBxb" and stops.
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

std::string gzipped(const std::string& text) {
  auto compressor = GRef<GZlibCompressor>::adopt(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  // The memory stream borrows the bytes of text without copying them, which is enough because the
  // reading ends inside this function.
  auto plain = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_data(text.data(), gssize(text.size()), nullptr));
  auto stream = GRef<GInputStream>::adopt(g_converter_input_stream_new(plain.get(), G_CONVERTER(compressor.get())));
  // The compressed form has to fit into these 4096 bytes, as anything beyond would be cut off; the
  // small pictures used here stay far below that.
  std::string out(4096, '\0');
  gsize read = 0;
  g_input_stream_read_all(stream.get(), out.data(), out.size(), &read, nullptr, nullptr);
  out.resize(read);
  return out;
}

// Reads a database file and a site file by synchronous requests (which CORS does not stop),
// and runs a script of the site, then tells its parent what it got.
constexpr const char* kProbe = R"(<script>
  const read = (url) => {
    try {
      const request = new XMLHttpRequest();
      request.open('GET', url, false);
      request.send();
      return request.status === 200 ? 'read ' + request.responseText.slice(0, 15) : 'refused';
    } catch (error) {
      return 'refused';
    }
  };
  parent.postMessage('db ' + read('DB'), '*');
  parent.postMessage('site ' + read('app://localhost/index.html'), '*');
</script><script src='app://localhost/stolen.js'></script>
<script>parent.postMessage('script ' + (window.stolen || 'did not run'), '*');</script>)";

// Loads the same probe in two frames, one from the app scheme and one from a server of another
// origin, so that the origin alone explains a different outcome. The reports carry event.origin,
// which the browser fills in, and so cannot be mistaken for each other. A worker, a worker made
// from a blob and a module check further ways in which the app's own page loads from the scheme.
TEST(SchemeE2E, OnlyTheAppsOwnDocumentsLoadFromTheAppScheme) {
  // The probe passes on the first 15 characters, exactly the length of "SQLite format 3"; the zero
  // byte and the rows after it are not reported.
  std::ofstream(documentsFolder() / "secret.db") << "SQLite format 3" << '\0' << "rows";
  std::string probe = replaced(kProbe, "DB", "app://localhost/_app_file_" + (documentsFolder() / "secret.db").string());
  LocalHttpServer remote;
  remote.answer("/frame.html", {200, "<!doctype html><meta charset='utf-8'>" + probe, {{"Content-Type", "text/html"}}});
  // The allow-navigation entry covers the remote server, whose frame has to load and run before it
  // can report that it was refused.
  ServiceHarness host(R"(
    window.addEventListener('message', (event) => report(event.origin + ' ' + event.data));
    for (const src of ['frame.html', ')" + remote.address() + R"(/frame.html']) {
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.append(frame);
    }
    const worker = new Worker('worker.js');
    worker.onmessage = (event) => report('worker ' + event.data);
    const made = new Blob(["importScripts('app://localhost/stolen.js'); postMessage(self.stolen);"]);
    const blobWorker = new Worker(URL.createObjectURL(made));
    blobWorker.onmessage = (event) => report('blob worker ' + event.data);
    blobWorker.onerror = () => report('blob worker failed');
    report('module ' + (await import('./module.mjs')).value);
  )", "<allow-navigation href='" + remote.address() + "/*' />", {}, "",
                      {{"www/frame.html", "<!doctype html><meta charset='utf-8'>" + probe},
                       {"www/stolen.js", "self.stolen = 'ran';"},
                       {"www/module.mjs", "export const value = 'loaded';"},
                       {"www/worker.js", "importScripts('stolen.js'); fetch('/_app_file_" +
                                             (documentsFolder() / "secret.db").string() +
                                             "').then((r) => r.text()).then((t) => postMessage(self.stolen + ' ' + t.slice(0, 15)));"}});
  std::string app = "E2E: app://localhost ";
  std::string other = "E2E: " + remote.address() + " ";
  // The script message is the last of the three a frame posts, so once it is here the db and site
  // messages of that frame are in the log too.
  ASSERT_TRUE(host.waitForLog(other + "script", 15));
  ASSERT_TRUE(host.waitForLog(app + "script", 5));
  ASSERT_TRUE(host.waitForLog("E2E: worker", 5));
  // The blob worker reports either its result or a failure, so the wait ends in both cases and the
  // count below decides.
  ASSERT_TRUE(host.waitForLog("E2E: blob worker", 5));
  EXPECT_EQ(host.log.count(app + "db read SQLite format 3"), 1);
  // "<!doctype html>" is 15 characters long as well, so the cut start of the page is the whole
  // doctype.
  EXPECT_EQ(host.log.count(app + "site read <!doctype html>"), 1);
  EXPECT_EQ(host.log.count(app + "script ran"), 1);
  EXPECT_EQ(host.log.count("E2E: worker ran SQLite format 3"), 1);
  // A worker made from a blob URL has the origin of the page that made it, so it counts as one of
  // the app's own.
  EXPECT_EQ(host.log.count("E2E: blob worker ran"), 1);
  EXPECT_EQ(host.log.count("E2E: module loaded"), 1);
  EXPECT_EQ(host.log.count(other + "db refused"), 1);
  EXPECT_EQ(host.log.count(other + "site refused"), 1);
  // stolen.js sets a global when it runs; in the remote frame that global must still be missing.
  EXPECT_EQ(host.log.count(other + "script did not run"), 1);
}

// Opening a FIFO for reading normally blocks until somebody opens it for writing, and here nobody
// does. Code that opened it like a common file would hang, so the test asks for it both through a
// video element and through fetch().
TEST(SchemeE2E, AFifoIsRefusedAtOnceByTheMediaSourceAndTheHandler) {
  fs::path fifo = documentsFolder() / "fifo.mp4";
  // A FIFO left by an earlier run that was cut short would make mkfifo() fail.
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ServiceHarness host(R"(
    const video = document.createElement('video');
    video.muted = true;
    video.addEventListener('error', () => report('media error ' + video.error.code));
    video.src = '/_app_file_)" + fifo.string() + R"(';
    document.body.append(video);
    video.play().catch(() => {});
    report('fetched ' + (await fetch(video.src)).status);
    setTimeout(() => report('the page runs on'), 1000);
  )");
  EXPECT_TRUE(host.waitForLog("E2E: media error", 10));
  // This line comes from a timer and shows that the page's own thread was not held up.
  EXPECT_TRUE(host.waitForLog("E2E: the page runs on", 5));
  // This needs no wait of its own, because the timer for the line above is set only after the
  // fetch has been answered.
  EXPECT_EQ(host.log.count("E2E: fetched 404"), 1);
  fs::remove(fifo);
}

// A local program swaps the file for a link out of the folders while the page reads it.
TEST(SchemeE2E, AFileSwappedForALinkOutOfTheFoldersIsNeverServedThroughIt) {
  fs::path race = documentsFolder() / "race.txt";
  std::atomic<bool> stop{false};
  // Both swaps go through rename(), which replaces the name in one step, so after the first round
  // the path is always either the link or a complete file. The stream is closed before the second
  // rename, so the page cannot meet a half-written "inside".
  std::thread swapper([&] {
    fs::path link = race.string() + ".link", file = race.string() + ".file";
    while (!stop) {
      fs::remove(link);
      symlink("/etc/passwd", link.c_str());
      rename(link.c_str(), race.c_str());
      std::ofstream(file) << "inside";
      rename(file.c_str(), race.c_str());
    }
  });
  // Asks for the file in batches of 20 for 4 seconds, to meet as many moments of the swap as
  // possible. "root:" stands in /etc/passwd and not in the proper file, so it marks an answer read
  // through the link.
  ServiceHarness host(R"(
    let leaked = 0, inside = 0;
    const end = Date.now() + 4000;
    while (Date.now() < end) {
      const answers = await Promise.all(Array.from({length: 20}, () =>
          fetch('/_app_file_)" + race.string() + R"(').then((r) => r.text())));
      for (const text of answers) {
        if (text.includes('root:')) ++leaked;
        if (text === 'inside') ++inside;
      }
    }
    report('leaked ' + leaked + ', served inside ' + (inside > 0));
  )");
  bool done = host.waitForLog("E2E: leaked", 20);
  // The thread is stopped and joined before the assertion, which returns from the test when it
  // fails; destroying a thread that is still joinable would end the whole test program.
  stop = true;
  swapper.join();
  ASSERT_TRUE(done);
  // The second half matters as much as the first: a handler that refused everything would also
  // leak nothing.
  EXPECT_EQ(host.log.count("E2E: leaked 0, served inside true"), 1);
}

// With "/" as the start page, the document keeps that URL and is not renamed to its index file.
// The script then moves to a made-up route, so the fetches that follow use paths from the root and
// do not depend on the current location.
TEST(SchemeE2E, AFolderStartPageStartsAtItsURLAndFilesServeAsThemselves) {
  ServiceHarness host(R"(
    report('started at ' + location.href + ' with path ' + location.pathname);
    history.pushState({}, '', '/route/a');
    const sub = await fetch('/sub/');
    report('sub/ gave ' + (await sub.text()) + ' as ' + sub.headers.get('Content-Type'));
    const readme = await fetch('/data/README');
    report('README gave ' + (await readme.text()) + ' as ' + readme.headers.get('Content-Type'));
    report('a route gave ' + (await (await fetch('/route/b')).text()).slice(0, 15));
  )", R"(<content src="/" />)", {}, "",
                      {{"www/sub/index.html", "sub index"}, {"www/data/README", "read me"}});
  ASSERT_TRUE(host.waitForLog("E2E: a route gave", 10));
  EXPECT_EQ(host.log.count("E2E: started at app://localhost/ with path /"), 1);
  EXPECT_EQ(host.log.count("E2E: sub/ gave sub index as text/html; charset=utf-8"), 1);
  // README has no extension to tell its type by, yet it must arrive as text and with its own
  // content, not as the start page.
  EXPECT_EQ(host.log.count("E2E: README gave read me as text/plain; charset=utf-8"), 1);
  // No file exists at /route/b, so the start page answers, as an application with its own routes
  // needs after a reload.
  EXPECT_EQ(host.log.count("E2E: a route gave <!doctype html>"), 1);
}

// The page, its script and the picture are served without any hint of their own about encoding or
// compression. If the bytes were taken for Latin-1, "café" would show as "cafÃ©", both in the body
// and in the script's string.
TEST(SchemeE2E, TextDecodesAsUTF8AndCompressedSVGShows) {
  std::string script = "window.fromScript = 'caf\u00e9';";
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='5'><rect width='7' height='5'/></svg>";
  // A frame would take its parent's encoding: the page without <meta charset> is the top one.
  std::string plain = "<!doctype html><script src='tavolin.js'></script><p id='text'>caf\u00e9</p>"
                      "<script src='plain.js'></script><script>document.addEventListener('deviceready', "
                      "() => tavolin.console.log('E2E: body ' + document.getElementById('text').textContent + "
                      "' script ' + window.fromScript));</script>";
  // onload and onerror both resolve the promise, so a picture that cannot be decoded does not hang
  // the script but reports a size other than 7x5. Going to plain.html comes last, since it ends
  // this page.
  ServiceHarness host(R"(
    const image = new Image();
    image.src = 'picture.svgz';
    await new Promise((resolve) => { image.onload = image.onerror = resolve; });
    report('svgz ' + image.naturalWidth + 'x' + image.naturalHeight);
    report('length ' + (await fetch('plain.js')).headers.get('Content-Length'));
    location.href = 'plain.html';
  )", "", {}, "",
                      {{"www/plain.html", plain}, {"www/plain.js", script}, {"www/picture.svgz", gzipped(svg)}});
  // The body line is written by the second page, so the lines of the first one are already in the
  // log.
  ASSERT_TRUE(host.waitForLog("E2E: body", 10));
  EXPECT_EQ(host.log.count("E2E: body caf\u00e9 script caf\u00e9"), 1);
  EXPECT_EQ(host.log.count("E2E: svgz 7x5"), 1);
  // The length counts bytes and not characters: the script has 27 characters, but é takes two
  // bytes in UTF-8, which makes 28.
  EXPECT_EQ(host.log.count("E2E: length " + std::to_string(script.size())), 1);
}

}  // namespace
}  // namespace tvl::test
