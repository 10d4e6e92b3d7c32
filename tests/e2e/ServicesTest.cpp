/*
 * Runs the host's services from end to end: a page script calls a service and reports the outcome
 * as a log line, and the test compares that line, and often the native side too, with what it
 * expects. Widgets, dialogs, sounds, the clipboard and saved files are looked at directly. Most
 * tests wait for the beginning of a line and then count its full text, so a wrong outcome fails at
 * once and not after a timeout. Script and host run asynchronously, so a check has to follow a
 * wait for something that happens no earlier than what it checks.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "LinuxContentView.h"
#include "LinuxPasteboard.h"
#include "ServiceHarness.h"

namespace tvl::test {
namespace {

namespace fs = std::filesystem;

// How far the web view moves down when the status bar stops overlaying it. In the 600 high window
// that leaves it 576.
constexpr double kStrip = 24;

// The root's subview that shows a label with `text`: a toast bubble.
LinuxView* bubbleWith(LinuxView& root, const std::string& text) {
  // Looks two levels deep, at the root's subviews and their own. The pointer is borrowed from the
  // root and must not be used once the bubble is removed.
  for (const auto& child : root.subviews()) {
    auto* bubble = dynamic_cast<LinuxView*>(child.get());
    if (!bubble) continue;
    for (const auto& part : bubble->subviews()) {
      auto* label = dynamic_cast<LinuxContentView*>(part.get());
      // The content is checked to be a label before its text is read, since a bubble may hold
      // other widgets.
      if (label && GTK_IS_LABEL(label->content()) &&
          text == gtk_label_get_text(GTK_LABEL(label->content())))
        return bubble;
    }
  }
  return nullptr;
}

TEST(ServicesE2E, ToastIsShownAtTheBottomAndSendsHideAfterItsTime) {
  ServiceHarness host(R"(
    tavolin.toast.show({message: 'Hello toast', duration: '700', position: 'bottom',
                        styling: {backgroundColor: '#FF0000', cornerRadius: 12}},
                       (event) => report('toast ' + event.event));
  )");
  LinuxView* bubble = nullptr;
  // The bubble can be in the tree before it is fully visible, so the wait also asks for its
  // opacity. The predicate looks it up afresh on every turn and leaves it in the variable for the
  // checks below.
  ASSERT_TRUE(host.waitFor([&] {
    bubble = bubbleWith(host.root(), "Hello toast");
    return bubble && bubble->alpha() > 0.79;
  }));
  Rect web = host.webView().frame();
  Rect frame = bubble->frame();
  // Centred on the web view: with a width of 800 the middle of the bubble lies at 400, whatever
  // width its text gives it.
  EXPECT_NEAR(frame.x + frame.width / 2, web.width / 2, 0.5);
  // The lower edge stays 32 above that of the web view, at 568 when the view is 600 high.
  EXPECT_NEAR(frame.y + frame.height, web.height - 32, 0.5);
  EXPECT_GT(frame.width, 32);
  // Drawn where it was placed.
  graphene_point_t zero{0, 0}, origin;
  // Translates the bubble's top left corner into the root's coordinates through GTK, so the
  // position the widget really has is compared with the frame recorded for it.
  ASSERT_TRUE(gtk_widget_compute_point(bubble->widget(), host.root().widget(), &zero, &origin));
  EXPECT_NEAR(origin.y, frame.y, 1);
  // No main loop iteration lies between the wait above and this line, so an event sent later
  // cannot slip in and fail the check.
  EXPECT_EQ(host.log.count("E2E: toast hide"), 0);

  ASSERT_TRUE(host.waitForLog("E2E: toast hide", 5));
  // The removal gets a wait of its own, because the page may hear of the end before the bubble has
  // left the tree.
  EXPECT_TRUE(host.waitFor([&] { return !bubbleWith(host.root(), "Hello toast"); }, 2));
}

// Each call's own Promise settles within two seconds, or the page reports it pending.
constexpr const char* kSettled = R"(
    const settled = (promise) => Promise.race([promise.then((v) => 'resolved ' + v, (e) => 'rejected ' + e.message),
      new Promise((resolve) => setTimeout(() => resolve('pending'), 2000))]);
)";

TEST(ServicesE2E, TwoQuickToastsBothSettle) {
  ServiceHarness host(std::string(kSettled) + R"(
    const shows = ['one', 'two'].map((message) => tavolin.toast.show({message, duration: 'short', position: 'top'}));
    report('toasts ' + (await Promise.all(shows.map(settled))).join(', '));
  )");
  // Waits for the common beginning and counts the whole line afterwards. A rejected or pending
  // call is turned into text by the page, so it still produces a line, within the five seconds
  // allowed here.
  ASSERT_TRUE(host.waitForLog("E2E: toasts", 5));
  // The word undefined is the resolved value as text: these promises carry no result.
  EXPECT_EQ(host.log.count("E2E: toasts resolved undefined, resolved undefined"), 1) << host.log.lines().back();
}

// Each show hears of its own bubble only: the first is told "hide" when the second replaces it,
// and the second when its own time ends, not when the first one's would have.
TEST(ServicesE2E, OverlappingToastsEachReportTheirOwnEnd) {
  ServiceHarness host(R"(
    const start = performance.now();
    const heard = (name) => (event) =>
      report('toast ' + name + ' ' + event.event + ' ' + event.message + ' at ' + Math.round(performance.now() - start));
    tavolin.toast.show({message: 'A', duration: '1500', position: 'top'}, heard('first'));
    setTimeout(() => tavolin.toast.show({message: 'B', duration: '3000', position: 'top'}, heard('second')), 500);
  )");
  // The second toast ends last, so its line arriving means that the first one's should be in the
  // log already.
  ASSERT_TRUE(host.waitForLog("E2E: toast second", 8));
  std::vector<std::string> heard;
  // Cuts off whatever the log puts before the text. Expecting exactly two entries also rules out
  // an event that was reported twice by then.
  for (const auto& line : host.log.lines())
    if (auto at = line.find("E2E: toast "); at != std::string::npos) heard.push_back(line.substr(at));
  ASSERT_EQ(heard.size(), 2u);
  // Reads the number after the last space: a line that ends in "at 512" gives 512.
  auto at = [](const std::string& line) { return std::stoi(line.substr(line.rfind(' ') + 1)); };
  // A reverse search that may start no later than position 0 is a test for the beginning of the
  // line.
  EXPECT_EQ(heard[0].rfind("E2E: toast first hide A at ", 0), 0u) << heard[0];
  // B is requested at 500 ms and ends A then. The range of 100 to 900 excludes the 1500 ms that A
  // would have lasted by itself.
  EXPECT_NEAR(at(heard[0]), 500, 400);
  EXPECT_EQ(heard[1].rfind("E2E: toast second hide B at ", 0), 0u) << heard[1];
  // The sum is 3800, so 3300 to 4300 passes. An end taken over from the first toast's 1500 ms
  // would fall well outside.
  EXPECT_NEAR(at(heard[1]), 500 + 300 + 3000, 500);
}

// What the network information says depends on the machine, so the page replaces a resolved value
// with "answered" and passes a rejection or "pending" through unchanged.
TEST(ServicesE2E, NetworkCallsMadeTogetherAllSettle) {
  ServiceHarness host(std::string(kSettled) + R"(
    const calls = [tavolin.network.getInfo(), tavolin.network.getInfo()];
    const outcomes = await Promise.all(calls.map(settled));
    report('network ' + outcomes.map((o) => o.startsWith('resolved ') ? 'answered' : o).join(', '));
  )");
  ASSERT_TRUE(host.waitForLog("E2E: network", 5));
  EXPECT_EQ(host.log.count("E2E: network answered, answered"), 1) << host.log.lines().back();
}

TEST(ServicesE2E, StatusBarOverlayOffMovesTheWebViewBelowTheStripAndHideGivesItBack) {
  ServiceHarness host(R"(
    await tavolin.statusBar.ready();
    tavolin.statusBar.backgroundColorByHexString('#7048E8');
    tavolin.statusBar.overlaysWebView(false);
    report('overlay off');
    setTimeout(() => { tavolin.statusBar.hide(); report('hidden'); }, 1500);
  )");
  ASSERT_TRUE(host.waitForLog("E2E: overlay off"));
  // The page reports as soon as it has made the calls, so the new layout may come after the log
  // line and has to be waited for.
  EXPECT_TRUE(host.waitFor([&] { return host.webView().frame().y == kStrip; }, 3));
  // The height shrinks by what the top moved, 600 - 24 = 576, so the lower edge stays at the
  // bottom of the window.
  EXPECT_EQ(host.webView().frame().height, 600 - kStrip);
  EXPECT_TRUE(gtk_widget_get_visible(host.platform().statusBar->widget()));

  // The script hides the bar 1500 ms after its first report, which leaves the checks above that
  // long to see the strip.
  ASSERT_TRUE(host.waitForLog("E2E: hidden", 5));
  EXPECT_TRUE(host.waitFor([&] { return host.webView().frame().y == 0; }, 3));
  EXPECT_EQ(host.webView().frame().height, 600);
  EXPECT_TRUE(host.platform().statusBar->isStatusBarHidden());
  EXPECT_FALSE(gtk_widget_get_visible(host.platform().statusBar->widget()));
}

// The answer is given by label, and the page receives the button's position counted from one:
// "Two" is the second of three, so 2.
TEST(ServicesE2E, NativeConfirmAnswersTheButtonTheScriptPressed) {
  ServiceHarness host(R"(
    const pressed = await tavolin.dialogs.confirm('Pick one', 'E2E', ['One', 'Two', 'Three']);
    report('confirm ' + JSON.stringify(pressed));
  )",
                      "", ScriptedAnswer::parseList("Two"));
  ASSERT_TRUE(host.waitForLog("E2E: confirm", 15));
  EXPECT_EQ(host.log.count("E2E: confirm 2"), 1);
}

// No answers are passed, so a real dialog opens. Its empty label list must still give one button,
// and closing the window answers 0, which no button does, as they count from 1.
TEST(ServicesE2E, ANativeDialogWithoutLabelsGetsOKAndClosingItAnswersZero) {
  ServiceHarness host(R"(
    const pressed = await tavolin.dialogs.confirm('Pick one', 'E2E', []);
    report('confirm ' + JSON.stringify(pressed));
  )");
  GtkWidget* ok = nullptr;
  // The predicate keeps the button it found, as the dialog window is reached through it below.
  ASSERT_TRUE(host.waitFor([&] { return (ok = findButton("OK")) != nullptr; }, 15));
  // What the window manager's close button does.
  gtk_window_close(GTK_WINDOW(gtk_widget_get_root(ok)));
  ASSERT_TRUE(host.waitForLog("E2E: confirm", 15));
  EXPECT_EQ(host.log.count("E2E: confirm 0"), 1);
  EXPECT_TRUE(host.waitFor([] { return !findButton("OK"); }, 3));
}

TEST(ServicesE2E, BeepPlaysTheBundleSoundTheGivenNumberOfTimes) {
  ServiceHarness host(R"(
    tavolin.dialogs.beep(3);
    report('beeping');
  )");
  ASSERT_TRUE(host.waitForLog("E2E: beeping"));
  // The three plays follow the script's report, so their number is polled. The sound is the file
  // the harness writes into the notification bundle.
  EXPECT_TRUE(host.waitFor([&] { return host.platform().sound->finishedPlays() == 3; }, 20));
  // Another second of main loop gives a surplus fourth play time to finish and be counted.
  host.spend(1);
  EXPECT_EQ(host.platform().sound->finishedPlays(), 3);
}

TEST(ServicesE2E, ShareSheetCopiesTheItemsToTheClipboard) {
  ServiceHarness host(R"(
    const result = await tavolin.sharing.shareWithOptions({message: 'Shared text'});
    report('shared ' + JSON.stringify(result));
  )");
  GtkWidget* copy = nullptr;
  ASSERT_TRUE(host.waitFor([&] { return (copy = findButton("Copy to clipboard")) != nullptr; }));
  EXPECT_TRUE(findButton("Cancel"));
  // Emitting the signal runs the button's handlers without moving a pointer, so the position of
  // the sheet does not matter.
  g_signal_emit_by_name(copy, "clicked");
  ASSERT_TRUE(host.waitForLog("E2E: shared"));
  EXPECT_EQ(host.log.count(R"(E2E: shared {"completed":true,"app":"org.tavolin.share.copy"})"), 1)
      << host.log.lines().back();
  EXPECT_EQ(LinuxPasteboard::localText(), "Shared text");
  // Checked without a wait: the sheet has to be gone by the time the page hears the result.
  EXPECT_FALSE(findButton("Copy to clipboard"));
}

TEST(ServicesE2E, SavedImagesLandInThePicturesFolder) {
  TestApp pictures;
  // Set before the host starts, for the whole process, and it stays set after the test. The last
  // argument makes it replace a value left by an earlier test.
  g_setenv("XDG_PICTURES_DIR", (pictures.root() / "Pictures").c_str(), TRUE);
  ServiceHarness host(R"(
    await tavolin.sharing.saveToPhotoAlbum(['data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR4nGP4z8DwH4QZYAwAR8oH+WdZbrcAAAAASUVORK5CYII=']);
    report('saved');
  )");
  ASSERT_TRUE(host.waitForLog("E2E: saved"));
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(pictures.root() / "Pictures"))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".png");
  GError* error = nullptr;
  // The loader returns a new reference, which adopt takes over. The error it may set is handed to
  // an owner on the next line, so it is freed even when the assertion below leaves the test.
  auto picture = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(files[0].c_str(), &error));
  GErrorPtr failure(error);
  ASSERT_TRUE(picture) << (failure ? failure->message : "");
  // Reading the file back at its size of 2 by 2 shows that a decodable picture was written and not
  // just a file with the right ending.
  EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(picture.get()), 2);
}

TEST(ServicesE2E, AnImageThatCannotBeSavedAfterOneThatWasIsReported) {
  TestApp pictures;
  g_setenv("XDG_PICTURES_DIR", (pictures.root() / "Pictures").c_str(), TRUE);
  ServiceHarness host(R"(
    const image = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR4nGP4z8DwH4QZYAwAR8oH+WdZbrcAAAAASUVORK5CYII=';
    tavolin.sharing.saveToPhotoAlbum([image, 'www/missing.png'])
      .then(() => report('all saved'), (error) => report('refused: ' + error.message));
  )");
  // Any report ends this wait, so an unexpected success fails on the count below without running
  // into the timeout.
  ASSERT_TRUE(host.waitForLog("E2E: "));
  EXPECT_EQ(host.log.count("E2E: refused: SocialSharing.saveToPhotoAlbum: 1 of 2 images not saved: image 2 "
                           "(www/missing.png): no valid image was passed"),
            1)
      << host.log.lines().back();
  // Counts the directory's entries up to the default-constructed end iterator. The good image
  // stays on disk although the call as a whole was rejected.
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures.root() / "Pictures"), fs::directory_iterator()), 1);
}

// The function awaits a SELECT before it adds the UPDATE, so the transaction has to stay open
// across the await. Deleting the database first removes what an earlier run left, and a failure to
// delete it is ignored.
TEST(ServicesE2E, ATransactionRunsTheStatementsItAddsAfterAnAwaitBeforeItCommits) {
  ServiceHarness host(R"(
    await tavolin.sqlite.deleteDatabase('late.db').catch(() => {});
    const db = await tavolin.sqlite.open('late.db');
    await db.executeSql('CREATE TABLE t (n INTEGER)');
    await db.executeSql('INSERT INTO t VALUES (41)');
    await db.transaction(async (tx) => {
      const { rows } = await tx.executeSql('SELECT n FROM t');
      await tx.executeSql('UPDATE t SET n = ?', [rows[0].n + 1]);
    }).catch((error) => report('transaction failed: ' + error.message));
    const { rows } = await db.executeSql('SELECT n FROM t');
    report('n is ' + rows[0].n);
  )");
  ASSERT_TRUE(host.waitForLog("E2E: n is"));
  // The row starts at 41 and the late UPDATE writes 41 + 1. If that statement were lost, the line
  // would say 41.
  EXPECT_EQ(host.log.count("E2E: n is 42"), 1);
}

TEST(ServicesE2E, BinaryParametersAreRefusedAndBase64TextMakesTheBlob) {
  ServiceHarness host(R"(
    await tavolin.sqlite.deleteDatabase('blobs.db').catch(() => {});
    const db = await tavolin.sqlite.open('blobs.db');
    await db.executeSql('CREATE TABLE b (data BLOB)');
    const bytes = new Uint8Array([1, 2, 250]);
    const refused = await db.executeSql('INSERT INTO b VALUES (?)', [bytes]).then(() => 'stored', (e) => e.name);
    const { fromArrayBuffer } = tavolin.require('tavolin/base64');
    await db.executeSql('INSERT INTO b VALUES (BLOBFROMBASE64(?))', [fromArrayBuffer(bytes)]);
    const { rows } = await db.executeSql('SELECT hex(data) AS hex FROM b');
    report('binary ' + refused + ', rows ' + rows.map((row) => row.hex).join(','));
  )");
  ASSERT_TRUE(host.waitForLog("E2E: binary"));
  // The bytes 1, 2 and 250 read 01, 02 and FA in hexadecimal. A single row also proves that the
  // refused insert stored nothing, since a second one would follow after a comma.
  EXPECT_EQ(host.log.count("E2E: binary TypeError, rows 0102FA"), 1) << host.log.lines().back();
}

// The same script runs twice and tells the runs apart by the hash, which survives the reload. The
// first inserts 1 and reloads without closing the database; the second opens it again, inserts 2
// and must read 1 + 2 = 3.
TEST(ServicesE2E, APageOpensTheDatabaseItsEarlierDocumentLeftOpen) {
  ServiceHarness host(R"(
    try {
      if (!location.hash) await tavolin.sqlite.deleteDatabase('reload.db').catch(() => {});
      const db = await tavolin.sqlite.open({ name: 'reload.db' });
      if (!location.hash) {
        await db.executeSql('CREATE TABLE t (n INTEGER)');
        await db.executeSql('INSERT INTO t VALUES (1)');
        location.hash = 'reloaded';
        location.reload();
        return;
      }
      await db.executeSql('INSERT INTO t VALUES (2)');
      const { rows } = await db.executeSql('SELECT sum(n) AS total FROM t');
      report('after the reload: ' + rows[0].total);
    } catch (error) {
      report('failed: ' + error.message);
    }
  )");
  ASSERT_TRUE(host.waitForLog("E2E: "));
  EXPECT_EQ(host.log.count("E2E: after the reload: 3"), 1) << host.log.lines().back();
}

// A long row set reaches the page in parts; a page that goes while they arrive leaves nothing
// that holds up the next one's, which gets its rows whole and in order.
TEST(ServicesE2E, APageThatGoesWhileRowsArriveLeavesTheNextOneItsWholeRows) {
  // Each row carries 150 digits and four more characters, about 7.7 million characters over 50,000
  // rows. The first document starts that query without awaiting it and reloads 20 ms later, while
  // rows should still be on their way. The second sends two such queries and a small one together.
  ServiceHarness host(R"(
    try {
      const db = await tavolin.sqlite.open({ name: 'parts.db' });
      const all = 'SELECT id, printf(\'%0150d "é"\', id) AS pad FROM t ORDER BY id';
      if (!location.hash) {
        await db.executeSql('DROP TABLE IF EXISTS t');
        await db.executeSql('CREATE TABLE t (id INTEGER PRIMARY KEY)');
        await db.executeSql('WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) ' +
          'INSERT INTO t SELECT i FROM n');
        db.executeSql(all);
        await new Promise((resolve) => setTimeout(resolve, 20));
        location.hash = 'again';
        location.reload();
        return;
      }
      const answers = await Promise.all([db.executeSql(all), db.executeSql(all), db.executeSql('SELECT 7 AS seven')]);
      const whole = (rows) => rows.length === 50000 &&
        rows.every((row, k) => row.id === k + 1 && row.pad === String(k + 1).padStart(150, '0') + ' "é"');
      report('rows: ' + answers.slice(0, 2).map((answer) => whole(answer.rows)).join(' ') + ' ' + answers[2].rows[0].seven);
    } catch (error) {
      report('failed: ' + error.message);
    }
  )");
  ASSERT_TRUE(host.waitForLog("E2E: ", 30));
  // Each "true" stands for 50,000 rows with consecutive ids and the exact padding, and the 7 for
  // the small query that shared the connection with them.
  EXPECT_EQ(host.log.count("E2E: rows: true true 7"), 1) << host.log.lines().back();
}

// A long transaction goes in parts that the host runs while the page writes the next; they land
// whole and in the order written, as one batch would.
TEST(ServicesE2E, ALongTransactionLandsWholeAndInOrder) {
  // The note holds characters of two, three and four UTF-8 bytes, so text damaged where the batch
  // is divided would no longer equal the value SQLite builds itself for the comparison.
  ServiceHarness host(R"(
    try {
      await tavolin.sqlite.deleteDatabase('long.db').catch(() => {});
      const db = await tavolin.sqlite.open({ name: 'long.db' });
      await db.executeSql('CREATE TABLE t (v INTEGER, note TEXT)');
      const list = ['BEGIN'];
      for (let i = 0; i < 20000; i++) list.push(['INSERT INTO t VALUES (?, ?)', [i, 'é€😀 ' + i]]);
      list.push('COMMIT');
      const entries = await db.sqlBatch(list);
      const inOrder = entries.slice(1, -1).every((entry, i) => entry.result.insertId === i + 1);
      const { rows: [row] } = await db.executeSql(
        "SELECT count(*) AS n, sum(rowid = v + 1 AND note = 'é€😀 ' || v) AS same FROM t");
      report('long: ' + [entries.length, inOrder, row.n, row.same].join(' '));
    } catch (error) {
      report('failed: ' + error.message);
    }
  )");
  ASSERT_TRUE(host.waitForLog("E2E: ", 30));
  // BEGIN, 20,000 inserts and COMMIT give 20,002 entries. The last number counts the rows whose
  // rowid is v + 1 and whose note matches, so a lost, swapped or altered row lowers it.
  EXPECT_EQ(host.log.count("E2E: long: 20002 true 20000 20000"), 1) << host.log.lines().back();
}

}  // namespace
}  // namespace tvl::test
