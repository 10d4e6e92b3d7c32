/*
 * Runs page scripts in a ServiceHarness and checks what travels between the page and its services:
 * timing, order, size and odd text. Each script puts its findings into report(), whose text
 * appears in the host's log after "E2E: ". The test first waits for the start of the last such
 * line, with a limit in seconds, and then counts the exact text, so one line carries several
 * results.
 */
#include <gtest/gtest.h>

#include "ServiceHarness.h"
#include "support/LocalHttpServer.h"

namespace tvl::test {
namespace {

TEST(BridgeE2E, AnswersDoNotWaitForAnImageThatNeverFinishesLoading) {
  LocalHttpServer camera;
  // The final true keeps the answer open after its 4096 bytes, so the image goes on loading for
  // the whole test.
  camera.answer("/stream", {200, std::string(4096, 'x'), {{"Content-Type", "image/jpeg"}}, true});
  ServiceHarness host(R"(
    const start = performance.now();
    await tavolin.sqlite.echo('ping');
    report('echo after ' + (performance.now() - start < 1000 ? 'less than a second' : 'too long'));
  )", "", {}, "<img src='" + camera.address() + "/stream'>");
  // The wait accepts either wording, so a slow echo fails in the count below and not by a
  // time-out.
  ASSERT_TRUE(host.waitForLog("E2E: echo after", 5));
  EXPECT_EQ(host.log.count("E2E: echo after less than a second"), 1);
  EXPECT_EQ(camera.requests().size(), 1u);  // the stream was asked for and never ended
}

// A column called __proto__ shows how rows are built: plain assignment would reach the object's
// prototype, whereas JSON.parse makes an own property and leaves the prototype as it was.
TEST(BridgeE2E, RowsArriveAsJSONWouldGiveThem) {
  // The second answer is over a megabyte, so it travels apart from the script.
  ServiceHarness host(R"(
    const db = await tavolin.sqlite.open({ name: 'proto.db' });
    for (const size of [1, 700000]) {
      const { rows } = await db.executeSql('SELECT 1 AS __proto__, NULL AS n, hex(zeroblob(?)) AS big', [size]);
      const row = rows[0];
      report('rows ' + size + ' ' + [Object.prototype.hasOwnProperty.call(row, '__proto__'),
        Object.getPrototypeOf(row) === Object.prototype, row.n === null, row.big.length].join(' '));
    }
  )");
  ASSERT_TRUE(host.waitForLog("E2E: rows 700000", 10));
  // hex() writes two digits for a byte, so 1 byte gives a length of 2 and 700000 bytes give
  // 1400000.
  EXPECT_EQ(host.log.count("E2E: rows 1 true true true 2"), 1);
  EXPECT_EQ(host.log.count("E2E: rows 700000 true true true 1400000"), 1);
}

TEST(BridgeE2E, LargeCommandsArriveWholeAndInTheOrderPosted) {
  // From 64 KiB up a command travels as a memory file beside WebKit's messages, and a smaller
  // one posted after it must not overtake it. Plain ASCII, characters of every UTF-8 length and
  // a cut emoji each take their own way through the encoding.
  ServiceHarness host(R"(
    const cases = [['', 70000], ['é', 1000], ['é€😀 \ud83d ', 400000, 'é€😀 \ufffd '], ['', 65536]];
    const order = [];
    const echoes = cases.map(([head, size, answer], i) => {
      const tail = 'x'.repeat(size);
      return tavolin.sqlite.echo(head + tail).then((echoed) => {
        order.push(i);
        return echoed === (answer === undefined ? head : answer) + tail;
      });
    });
    report('large ' + (await Promise.all(echoes)).join(' ') + ' in order ' + order.join(','));
    // More large ones than may be in flight at once, with small ones between: those that wait
    // their turn keep their place, and so do the small ones behind them.
    const mixed = [];
    const sizes = Array.from({ length: 30 }, (_, i) => (i % 3 ? 10 : 100000 + i));
    await Promise.all(sizes.map((size, i) => tavolin.sqlite.echo('y'.repeat(size)).then((echoed) => {
      if (echoed.length === size) mixed.push(i);
    })));
    report('mixed in order ' + (mixed.join(',') === sizes.map((_, i) => i).join(',')));
  )");
  ASSERT_TRUE(host.waitForLog("E2E: mixed", 20));
  EXPECT_EQ(host.log.count("E2E: large true true true true in order 0,1,2,3"), 1)
      << host.log.lines().back();
  // Indexes divisible by 3 are large: 10 of the 30, with two small ones after each. An echo of the
  // wrong length leaves its index out, so damage fails this check as well as disorder.
  EXPECT_EQ(host.log.count("E2E: mixed in order true"), 1) << host.log.lines().back();
}

TEST(BridgeE2E, TextCutInsideAnEmojiIsAnsweredWithTheReplacementCharacter) {
  ServiceHarness host(R"(
    const echoed = await tavolin.sqlite.echo('cut \ud83d');
    const db = await tavolin.sqlite.open({ name: 'cut.db' });
    const { rows } = await db.executeSql("SELECT 'sql \ud83d' AS s");
    report('cut ' + (echoed === 'cut \ufffd') + ' ' + (rows[0].s === 'sql \ufffd'));
  )");
  ASSERT_TRUE(host.waitForLog("E2E: cut", 5));
  EXPECT_EQ(host.log.count("E2E: cut true true"), 1);
}

TEST(BridgeE2E, ACallToAServiceConfigXmlDoesNotMapFailsAtOnce) {
  // The catch turns the rejection into a value; the 100 ms limit shows that the call was turned
  // down and did not run into some longer wait.
  ServiceHarness host(R"(
    const start = performance.now();
    const error = await tavolin.device.getInfo().catch((e) => e);
    report('unmapped ' + (performance.now() - start < 100) + ' ' + error.name + ' ' + error.message);
  )");
  ASSERT_TRUE(host.waitForLog("E2E: unmapped", 5));
  EXPECT_EQ(host.log.count("E2E: unmapped true BridgeError Device.getDeviceInfo: service \"Device\" is "
                           "not mapped in config.xml; add <feature name=\"Device\"><param "
                           "name=\"ios-package\" value=\"TVLDevice\" /></feature>"), 1)
      << host.log.lines().back();
}

}  // namespace
}  // namespace tvl::test
