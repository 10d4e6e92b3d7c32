// The self-test: every service check that needs no person. A check passes only when the host's
// answer has the right shape; each has a time-out, so a missing service fails instead of
// hanging. Actions that never answer by design are reported as "sent" and not counted.
// One log line per check goes through the Console service, then the final SELF-TEST line.
'use strict';

const SELF_TEST_DB = 'selftest.db';

class CheckFailure extends Error {}

function expect(condition, message) {
  if (!condition) throw new CheckFailure(message);
}

const isInteger = (value) => Number.isInteger(value);
const sent = (detail) => ({ sent: true, detail });

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new CheckFailure('no answer within ' + ms + ' ms (' + what + ')')), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// The next value a listener list reports, within ms.
function nextValue(subscribe, ms, what, accept = () => true) {
  let off = () => {};
  const value = new Promise((resolve) => {
    off = subscribe((v) => { if (accept(v)) resolve(v); });
  });
  return withTimeout(value, ms, what).finally(() => off());
}

// A raw call, so that checks see the answer exactly as the host sent it.
function raw(service, action, args) {
  return new Promise((resolve, reject) => tavolin.exec(resolve, (detail) => reject(Object.assign(new Error(JSON.stringify(detail)), { detail })), service, action, args));
}

async function sql(db, text, params) {
  return db.executeSql(text, params);
}

const CHECKS = [
  {
    name: 'bridge.origin',
    run: async () => {
      const origin = location.protocol + '//' + location.host;
      expect(window.TVL_ASSETS_URL === origin, 'TVL_ASSETS_URL is ' + JSON.stringify(window.TVL_ASSETS_URL) + ', page origin ' + origin);
      return origin;
    },
  },
  {
    name: 'scheme.files',
    run: async () => {
      const css = await fetch('css/app.css');
      expect(css.status === 200 && /^text\/css/.test(css.headers.get('Content-Type') || ''), 'css/app.css: ' + css.status + ' ' + css.headers.get('Content-Type'));
      const json = await fetch('data/sample.json');
      const body = await json.json();
      expect(body.name === 'Tavolin Showcase', 'data/sample.json has the wrong content');
      const missing = await fetch('no-such-file.js');
      expect(missing.status === 404, 'a missing file answered ' + missing.status);
      const route = await fetch('some/route');
      expect(route.status === 200 && /^text\/html/.test(route.headers.get('Content-Type') || ''), 'an extension-less route answered ' + route.status);
      return 'css 200, json 200, missing 404, route text/html';
    },
  },
  {
    name: 'device.getInfo',
    run: async () => {
      const info = await tavolin.device.getInfo();
      for (const key of ['manufacturer', 'model', 'platform', 'version', 'uuid', 'tavolin']) {
        expect(typeof info[key] === 'string', key + ' is not a string');
      }
      expect(typeof info.isVirtual === 'boolean' && typeof info.isiOSAppOnMac === 'boolean', 'the flags are not booleans');
      expect(/^\d+\.\d+\.\d+$/.test(info.tavolin), 'host version ' + info.tavolin);
      expect(info.uuid.length > 0, 'empty uuid');
      return info.manufacturer + ' ' + info.model + ', ' + info.platform + ' ' + info.version + ', host ' + info.tavolin;
    },
  },
  {
    name: 'network.getInfo',
    run: async () => {
      const type = await tavolin.network.getInfo();
      expect(Object.values(tavolin.network.Connection).includes(type), 'unknown connection word ' + JSON.stringify(type));
      return type;
    },
  },
  {
    name: 'sqlite.echo',
    run: async () => {
      const value = await tavolin.sqlite.echo('tavolin');
      expect(value === 'tavolin', 'echo answered ' + JSON.stringify(value));
      return 'echoStringValue';
    },
  },
  {
    name: 'sqlite.rows',
    run: async (state) => {
      await tavolin.sqlite.deleteDatabase({ name: SELF_TEST_DB }).catch((error) => {
        expect(error.detail === 'The database does not exist on that path', 'delete failed: ' + error.message);
      });
      state.db = await tavolin.sqlite.open({ name: SELF_TEST_DB });
      await sql(state.db, 'CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, price REAL)');
      const insert = await sql(state.db, 'INSERT INTO items (name, price) VALUES (?, ?)', ['tea', 2.5]);
      expect(insert.rowsAffected === 1 && isInteger(insert.insertId) && insert.insertId > 0, 'insert answered ' + JSON.stringify(insert));
      await sql(state.db, 'INSERT INTO items (name, price) VALUES (?, ?)', ['coffee', 3]);
      const select = await sql(state.db, 'SELECT name, price FROM items ORDER BY id');
      expect(JSON.stringify(select.rows) === '[{"name":"tea","price":2.5},{"name":"coffee","price":3}]', 'rows ' + JSON.stringify(select.rows));
      expect(select.rowsAffected === 0 && !('insertId' in select), 'a SELECT answered ' + JSON.stringify(select));
      return 'create, insert (insertId ' + insert.insertId + '), select 2 rows';
    },
  },
  {
    name: 'sqlite.functions',
    run: async (state) => {
      expect(state.db, 'no database (sqlite.rows failed)');
      const [row] = (await sql(state.db, "SELECT 'abc' REGEXP 'b' AS anywhere, 'abc' REGEXP '^b' AS anchored, BASE64('abc') AS encoded, BLOBFROMBASE64('YWJj') AS decoded")).rows;
      expect(row.anywhere === 1 && row.anchored === 0, 'REGEXP gave ' + row.anywhere + '/' + row.anchored);
      expect(row.encoded === 'YWJj' && row.decoded === 'abc', 'BASE64 gave ' + row.encoded + '/' + row.decoded);
      const matches = (await sql(state.db, "SELECT name FROM items WHERE name REGEXP '^c.*e$'")).rows;
      expect(matches.length === 1 && matches[0].name === 'coffee', 'REGEXP filter gave ' + JSON.stringify(matches));
      return 'REGEXP 1/0, BASE64 YWJj, BLOBFROMBASE64 abc';
    },
  },
  {
    name: 'sqlite.errors',
    run: async (state) => {
      expect(state.db, 'no database (sqlite.rows failed)');
      const syntax = await sql(state.db, 'SELEC 1').then(() => null, (error) => error);
      expect(syntax && syntax.code === 5 && typeof syntax.detail.message === 'string', 'syntax error answered ' + JSON.stringify(syntax && syntax.detail));
      const unique = await sql(state.db, 'INSERT INTO items (name) VALUES (?)', ['tea']).then(() => null, (error) => error);
      expect(unique && unique.code === 6, 'unique violation answered ' + JSON.stringify(unique && unique.detail));
      const rolledBack = await state.db.transaction((tx) => {
        tx.executeSql('INSERT INTO items (name) VALUES (?)', ['milk']);
        tx.executeSql('INSERT INTO items (name) VALUES (?)', ['tea']);
      }).then(() => null, (error) => error);
      expect(rolledBack && rolledBack.code === 6, 'the failing transaction was not refused');
      const [{ n }] = (await sql(state.db, 'SELECT count(*) AS n FROM items')).rows;
      expect(n === 2, 'rollback left ' + n + ' rows');
      return 'syntax code 5, constraint code 6, transaction rolled back';
    },
  },
  {
    name: 'sqlite.close',
    run: async (state) => {
      expect(state.db, 'no database (sqlite.rows failed)');
      const closed = await state.db.close();
      expect(closed === 'DB closed', 'close answered ' + JSON.stringify(closed));
      const deleted = await tavolin.sqlite.deleteDatabase({ name: SELF_TEST_DB });
      expect(deleted === 'DB deleted', 'delete answered ' + JSON.stringify(deleted));
      return 'DB closed, DB deleted';
    },
  },
  {
    name: 'toast.events',
    timeout: 8000,
    run: async () => {
      const bad = await tavolin.toast.show({ message: 'x', position: 'middle' }).then(() => null, (error) => error);
      expect(bad && bad.detail === "invalid position. valid options are 'top', 'center' and 'bottom'", 'a bad position answered ' + JSON.stringify(bad && bad.detail));
      let onEvent;
      const event = new Promise((resolve) => { onEvent = resolve; });
      await tavolin.toast.show({ message: 'Self-test toast', duration: '800', position: 'bottom', data: { check: 1 } }, onEvent);
      const record = await withTimeout(event, 5000, 'hide event');
      expect(record.event === 'hide' && record.message === 'Self-test toast' && record.data && record.data.check === 1, 'event ' + JSON.stringify(record));
      return 'shown, then {event: hide} with its data';
    },
  },
  {
    name: 'statusBar.visibility',
    timeout: 8000,
    run: async () => {
      const first = await tavolin.statusBar.ready();
      expect(typeof first === 'boolean', '_ready answered ' + JSON.stringify(first));
      if (!tavolin.statusBar.isVisible) {
        tavolin.statusBar.show();
        await nextValue(tavolin.statusBar.onVisibilityChange, 3000, 'visible after show', (v) => v === true);
      }
      tavolin.statusBar.hide();
      await nextValue(tavolin.statusBar.onVisibilityChange, 3000, 'hidden event after hide', (v) => v === false);
      tavolin.statusBar.backgroundColorByHexString('#7048E8');
      tavolin.statusBar.styleLightContent();
      tavolin.statusBar.show();
      await nextValue(tavolin.statusBar.onVisibilityChange, 3000, 'visible event after show', (v) => v === true);
      tavolin.statusBar.backgroundColorByHexString('#3B5BDB');
      return 'hide → false, show → true, colours sent';
    },
  },
  {
    name: 'dialogs.alert',
    timeout: 20000,
    run: async () => {
      const answer = await tavolin.dialogs.alert('Self-test alert', 'Self-test', 'OK');
      expect(answer === 1, 'alert answered ' + JSON.stringify(answer));
      return 'button 1';
    },
  },
  {
    name: 'dialogs.confirm',
    timeout: 20000,
    run: async () => {
      const answer = await tavolin.dialogs.confirm('Self-test confirm', 'Self-test', ['One', 'Two', 'Three']);
      expect(isInteger(answer) && answer >= 1 && answer <= 3, 'confirm answered ' + JSON.stringify(answer));
      return 'button ' + answer;
    },
  },
  {
    name: 'dialogs.prompt',
    timeout: 20000,
    run: async () => {
      const answer = await tavolin.dialogs.prompt('Self-test prompt', 'Self-test', ['OK', 'Cancel'], 'Ann');
      expect(answer && isInteger(answer.buttonIndex) && answer.buttonIndex >= 1 && answer.buttonIndex <= 2, 'prompt answered ' + JSON.stringify(answer));
      expect(answer.input1 === null || typeof answer.input1 === 'string', 'input1 is ' + JSON.stringify(answer.input1));
      return 'button ' + answer.buttonIndex + ', input ' + JSON.stringify(answer.input1);
    },
  },
  {
    name: 'dialogs.beep',
    run: async () => {
      await tavolin.dialogs.beep(2);
      return sent('two beeps sent (the host answers nothing; its log shows no failure)');
    },
  },
  {
    name: 'sharing.availability',
    run: async () => {
      const available = await raw('SocialSharing', 'available', []);
      expect(available === 0 || available === 1, 'available answered ' + JSON.stringify(available));
      const answers = [];
      for (const [label, action, args] of [['email', 'canShareViaEmail', []], ['whatsapp', 'canShareVia', [null, null, null, null, 'whatsapp']]]) {
        const answer = await raw('SocialSharing', action, args).then(() => 'yes', (error) => error.detail);
        expect(answer === 'yes' || answer === 'not available', label + ' answered ' + JSON.stringify(answer));
        answers.push(label + ' ' + (answer === 'yes' ? 'yes' : 'no'));
      }
      return 'share sheet ' + (available ? 'yes' : 'no') + ', ' + answers.join(', ');
    },
  },
  {
    name: 'review.rating',
    run: async () => {
      const answer = await raw('LaunchReview', 'rating', []).then((status) => ({ status }), (error) => ({ error: error.detail }));
      if ('status' in answer) {
        expect(answer.status === 'requested', 'rating answered ' + JSON.stringify(answer.status));
        return 'requested';
      }
      expect(typeof answer.error === 'string' && answer.error.length > 0, 'rating failed with ' + JSON.stringify(answer.error));
      return 'no prompt on this system: ' + answer.error;
    },
  },
  {
    name: 'universalLinks.subscribe',
    run: async () => {
      // The links card subscribed at load; a link given to the launcher (--open) waits in the
      // host and arrives right after that subscription.
      const event = linkEvents.length ? linkEvents[linkEvents.length - 1] : await new Promise((resolve) => {
        const listener = (e) => resolve(e);
        linkListeners.add(listener);
        setTimeout(() => resolve(null), 1500);
      }).finally(() => linkListeners.clear());
      if (!event) return sent('subscribed; no link opened the app (run with --open https://showcase.tavolin.dev/news/1 to check delivery)');
      const data = event.data || {};
      expect(typeof event.event === 'string' && ['url', 'host', 'path', 'scheme', 'hash'].every((k) => typeof data[k] === 'string') && data.params && typeof data.params === 'object',
        'link event ' + JSON.stringify(event));
      return event.event + ' for ' + data.url;
    },
  },
  {
    name: 'launchScreen.hide',
    run: async () => {
      await tavolin.launchScreen.hide();
      return sent('hide sent (the launch screen answers nothing)');
    },
  },
  {
    name: 'console.logLevel',
    run: async () => {
      await tavolin.console.logLevel('WARN', 'self-test warning line');
      return sent('a WARN line was sent; the log shows it');
    },
  },
];

async function runSelfTest(view) {
  const state = {};
  const results = [];
  const log = (line) => tavolin.console.log(line);
  view.start(CHECKS.map((check) => check.name));
  for (const [index, check] of CHECKS.entries()) {
    const timeout = check.timeout || 5000;
    let result;
    try {
      const outcome = await withTimeout(Promise.resolve().then(() => check.run(state)), timeout, check.name);
      result = outcome && outcome.sent ? { status: 'sent', detail: outcome.detail } : { status: 'pass', detail: String(outcome) };
    } catch (error) {
      result = { status: 'fail', detail: error instanceof CheckFailure ? error.message : 'unexpected answer: ' + (error && error.message || String(error)) };
    }
    results.push(Object.assign({ name: check.name }, result));
    view.update(index, result);
    log('check ' + check.name + ': ' + result.status.toUpperCase() + ' - ' + result.detail);
  }
  const counted = results.filter((r) => r.status !== 'sent');
  const failed = counted.filter((r) => r.status === 'fail');
  const unanswered = results.length - counted.length;
  const extra = unanswered ? ' (+' + unanswered + ' sent without answer)' : '';
  const line = failed.length
    ? 'SELF-TEST: FAIL ' + failed.length + '/' + counted.length + ' failed: ' + failed.map((r) => r.name + ' (' + r.detail + ')').join('; ')
    : 'SELF-TEST: PASS ' + counted.length + '/' + counted.length + extra;
  view.finish(!failed.length, line);
  // The verdict also shows where a person watching the window sees it.
  tavolin.toast.show({ message: failed.length ? 'Self-test failed: ' + failed.length + ' check(s)' : 'Self-test passed: ' + counted.length + ' checks',
    duration: 'long', position: 'bottom', styling: { backgroundColor: failed.length ? '#C92A2A' : '#2B8A3E', opacity: 0.92 } }).catch(() => {});
  log(line);
  return { passed: !failed.length, results, line };
}
