'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadBridge, tick, plain } = require('../testing/harness');

function recorder() {
  const calls = { success: [], fail: [] };
  return {
    calls,
    success: (value) => calls.success.push(value),
    fail: (value) => calls.fail.push(value),
  };
}

test('commands are posted as arrays of callback id, service, action and arguments', () => {
  const page = loadBridge();
  const r = recorder();
  const id = page.exec(r.success, r.fail, 'Device', 'getDeviceInfo', []);
  page.exec(null, null, 'Console', 'logLevel', ['LOG', 'hi']);
  page.exec(r.success, null, 'A weird/service name', 'x');

  assert.deepEqual(page.last('Device', 'getDeviceInfo'), [id, 'Device', 'getDeviceInfo', []]);
  assert.deepEqual(page.last('Console', 'logLevel'), [null, 'Console', 'logLevel', ['LOG', 'hi']]);
  const odd = page.last('A weird/service name', 'x');
  assert.deepEqual(odd[3], [], 'a missing argument list is sent as an empty list');
  for (const callbackId of [id, odd[0]]) {
    assert.match(callbackId, /^[A-Za-z0-9._-]{1,100}$/, 'the host accepts only these characters');
  }
  assert.notEqual(page.exec(r.success, null, 'Device', 'getDeviceInfo'), id, 'ids are unique');
});

test('a result reaches the callback that its status names', async (t) => {
  const cases = [
    { status: 1, keep: false, success: 1, fail: 0, kept: false },
    { status: 9, keep: false, success: 0, fail: 1, kept: false },
    { status: 8, keep: false, success: 0, fail: 1, kept: false },
    { status: 1, keep: true, success: 1, fail: 0, kept: true },
    { status: 9, keep: true, success: 0, fail: 1, kept: true },
    { status: 0, keep: true, success: 0, fail: 0, kept: true },
    { status: 0, keep: false, success: 0, fail: 0, kept: false },
  ];
  for (const c of cases) {
    await t.test(`status ${c.status}, keep ${c.keep}`, () => {
      const page = loadBridge();
      const r = recorder();
      const id = page.exec(r.success, r.fail, 'S', 'a', []);
      page.answer(id, c.status, '"m"', c.keep);
      assert.equal(r.calls.success.length, c.success);
      assert.equal(r.calls.fail.length, c.fail);
      assert.equal(page.exec.hasCallback(id), c.kept);
    });
  }
});

test('a one-shot callback answers once and a kept one answers every time', () => {
  const page = loadBridge();
  const once = recorder();
  const kept = recorder();
  const onceId = page.exec(once.success, once.fail, 'S', 'a', []);
  const keptId = page.exec(kept.success, kept.fail, 'S', 'b', []);

  page.answer(onceId, 1, '"first"', false);
  page.answer(onceId, 1, '"second"', false);
  page.answer(keptId, 1, '"wifi"', true);
  page.answer(keptId, 1, '"none"', true);
  page.answer(keptId, 1, '"last"', false);
  page.answer(keptId, 1, '"too late"', false);

  assert.deepEqual(once.calls.success, ['first']);
  assert.deepEqual(kept.calls.success, ['wifi', 'none', 'last']);
  assert.doesNotThrow(() => page.answer('unknown1', 1, 'null', false), 'results for unknown ids are ignored');
});

test('the message of the result script arrives decoded', () => {
  const page = loadBridge();
  const got = [];
  const messages = ['"abc"', '5', 'true', 'null', '{"code":3}', '[1,"x"]'];
  for (const json of messages) {
    const id = page.exec((value) => got.push(value), null, 'S', 'a', []);
    page.answer(id, 1, json, false);
  }
  assert.deepEqual(plain(got), ['abc', 5, true, null, { code: 3 }, [1, 'x']]);
});

test('binary arguments go out as base64 objects, direct arguments only', () => {
  const page = loadBridge();
  const buffer = new Uint8Array([0, 1, 2]).buffer;
  const view = new Uint8Array([9, 0, 1, 2, 9]).subarray(1, 4);
  page.exec(null, null, 'S', 'bin', [buffer, view, new DataView(buffer), 'text', { nested: new Uint8Array([1]) }]);
  const args = page.last('S', 'bin')[3];
  const expected = { TVLType: 'ArrayBuffer', data: 'AAEC' };
  assert.deepEqual(args.slice(0, 4), [expected, expected, expected, 'text']);
  assert.notEqual(args[4].nested.TVLType, 'ArrayBuffer', 'the host converts direct arguments only');
});

test('binary and multipart messages come back as ArrayBuffers', () => {
  const page = loadBridge();
  const got = [];
  const first = page.exec((value) => got.push(value), null, 'S', 'a', []);
  const second = page.exec((value) => got.push(value), null, 'S', 'b', []);
  page.answer(first, 1, '{"TVLType":"ArrayBuffer","data":"AAEC"}', false);
  page.answer(second, 1, '{"TVLType":"MultiPart","messages":[{"TVLType":"ArrayBuffer","data":"/w=="},"x",7]}', false);

  assert.equal(Object.prototype.toString.call(got[0]), '[object ArrayBuffer]');
  assert.deepEqual([...new Uint8Array(got[0])], [0, 1, 2]);
  assert.deepEqual([...new Uint8Array(got[1][0])], [255]);
  assert.deepEqual(plain(got[1].slice(1)), ['x', 7]);
});

test('a large buffer survives the trip out and back', () => {
  const page = loadBridge();
  const bytes = new Uint8Array(200000).map((_, i) => (i * 7) & 255);
  page.exec(null, null, 'S', 'big', [bytes]);
  const sent = page.last('S', 'big')[3][0];
  assert.equal(sent.data, Buffer.from(bytes).toString('base64'));
  const back = page.tavolin.require('tavolin/base64').toArrayBuffer(sent.data);
  assert.deepEqual(new Uint8Array(back), bytes);
});

test('in queue mode the host fetches the commands', () => {
  const page = loadBridge();
  page.exec.setMode('queue');
  const id = page.exec(() => page.exec(null, null, 'S', 'fromCallback', []), null, 'S', 'first', [1]);
  page.exec(null, null, 'S', 'second', []);
  assert.equal(page.posted.filter((c) => c[1] === 'S').length, 0, 'nothing is posted');

  const fetched = page.evaluate("tavolin.require('tavolin/exec').nativeFetchMessages()");
  assert.deepEqual(JSON.parse(fetched), [[id, 'S', 'first', [1]], [null, 'S', 'second', []]]);
  assert.equal(page.exec.nativeFetchMessages(), '', 'the queue is emptied by a fetch');

  assert.deepEqual(JSON.parse(page.answer(id, 1, 'null', false)), [[null, 'S', 'fromCallback', []]],
    'commands sent by a callback come back as the value of the result script');
  assert.equal(page.answer('nobody', 1, 'null', false), undefined, 'no batch, no value');

  const wrapped = page.evaluate("try{tavolin.require('tavolin/exec').nativeEvalAndFetch(function(){tavolin.exec(null,null,'S','inEval',[])})}catch(e){console.log('exception nativeEvalAndFetch : '+e);};");
  assert.deepEqual(JSON.parse(wrapped), [[null, 'S', 'inEval', []]]);
});

test('leaving queue mode posts what was waiting, in order', () => {
  const page = loadBridge();
  page.exec.setMode('queue');
  page.exec(null, null, 'S', 'one', []);
  page.exec(null, null, 'S', 'two', []);
  page.exec.setMode('message');
  assert.deepEqual(page.posted.filter((c) => c[1] === 'S').map((c) => c[2]), ['one', 'two']);
  assert.equal(page.exec.nativeFetchMessages(), '');
  assert.throws(() => page.exec.setMode('fast'), { name: 'TypeError' });
});

test('without a message channel commands wait for a fetch', () => {
  const page = loadBridge({ withHandler: false });
  page.exec(null, null, 'S', 'a', []);
  assert.deepEqual(JSON.parse(page.exec.nativeFetchMessages()).pop(), [null, 'S', 'a', []]);
});

test('text cut inside a surrogate pair goes with U+FFFD in its place', () => {
  const page = loadBridge();
  page.exec.setMode('queue');
  page.tavolin.exec(null, null, 'S', 'a', ['ok \ud83d', { '\udc00': ['\ude00 x', '😀'] }]);
  const fetched = page.exec.nativeFetchMessages();
  assert.doesNotMatch(fetched, /\\ud[89a-f]/);
  page.exec.setMode('message');
  page.tavolin.exec(null, null, 'S', 'a', ['\ud83d']);
  assert.deepEqual(JSON.parse(fetched)[0][3], ['ok \ufffd', { '\ufffd': ['\ufffd x', '😀'] }]);
  assert.deepEqual(page.posted.at(-1)[3], ['\ufffd']);
});

test('a call to a service that config.xml does not map fails at once, naming the line to add', async () => {
  const page = loadBridge({ services: ['device', 'mine'] });
  page.tavolin.exec(null, null, 'MINE', 'a', []);  // names are compared without regard to case
  page.tavolin.exec(() => {}, null, 'Device', 'getDeviceInfo', []);
  const refused = await page.tavolin.toast.show({ message: 'x' }).catch((e) => e);
  assert.ok(refused instanceof page.tavolin.BridgeError);
  assert.match(refused.message, /Toast.*<feature name="Toast"><param name="ios-package" value="Toast" \/><\/feature>/);
  const other = await new Promise((resolve) => page.tavolin.exec(null, resolve, 'Other', 'a', []));
  assert.match(other, /"Other".*value="ThePluginClass"/);
  assert.deepEqual(page.posted.map((command) => command[1]), ['MINE', 'Device']);
});

test("an app's own services are called once config.xml maps them, and a declared one that it does not names its module", async () => {
  const page = loadBridge({ services: ['notes'] });
  page.tavolin.declareServices({ Notes: { className: 'Notes', library: 'plugins/libnotes.so' },
    Tags: { className: 'TagIndex', library: 'plugins/libtags.so' } });
  page.tavolin.exec(null, null, 'Notes', 'summarize', ['a b']);
  const refusal = (service) => new Promise((resolve) => page.tavolin.exec(null, resolve, service, 'a', []));
  assert.equal(await refusal('Tags'), 'service "Tags" is not mapped in config.xml; add <feature name="Tags">' +
    '<param name="ios-package" value="TagIndex" /><param name="linux-library" value="plugins/libtags.so" /></feature>');
  assert.match(await refusal('Note'), /"Note".*value="ThePluginClass" \/><\/feature>$/);
  assert.deepEqual(page.posted.map((command) => command[1]), ['Notes']);
  assert.throws(() => page.tavolin.declareServices({ Bad: { library: 'plugins/libbad.so' } }), { name: 'TypeError' });
});

test('a frame inside the top frame calls through the top frame, where the answers arrive', async () => {
  const top = loadBridge();
  const frame = loadBridge({ top });
  const answer = new Promise((resolve) => frame.tavolin.exec(resolve, null, 'S', 'a', [1]));
  assert.equal(frame.posted.length, 0);
  const [callbackId, service] = top.posted.at(-1);
  assert.equal(service, 'S');
  top.answer(callbackId, 1, '"for the frame"', false);
  assert.equal(await answer, 'for the frame');
  // A top frame of another origin cannot be reached: the frame posts itself.
  const guarded = loadBridge({ top: { context: new Proxy({}, { get() { throw new Error('blocked'); } }) } });
  guarded.tavolin.exec(null, null, 'S', 'b', []);
  assert.equal(guarded.last('S', 'b')[2], 'b');
});

test('a failure inside page code does not break the host script', () => {
  const page = loadBridge();
  const id = page.exec(() => { throw new Error('page bug'); }, null, 'S', 'a', []);
  assert.doesNotThrow(() => page.answer(id, 1, 'null', false));
  assert.equal(page.exec.hasCallback(id), false, 'the one-shot callback is gone all the same');
  assert.equal(page.exec.nativeEvalAndFetch(() => { throw new Error('eval bug'); }), '');
  assert.equal(page.errors.length, 2);
});

test('a command the channel cannot carry fails its own call', async () => {
  const page = loadBridge();
  const cyclic = {};
  cyclic.self = cyclic;
  for (const arg of [10n, cyclic]) {
    const r = recorder();
    const id = page.exec(r.success, r.fail, 'S', 'a', [arg]);
    await tick();
    assert.equal(r.calls.fail.length, 1);
    assert.match(r.calls.fail[0], /cannot send S\.a/);
    assert.equal(page.exec.hasCallback(id), false);
  }
  page.context.webkit.messageHandlers.tavolin.postMessage = () => { throw new Error('DataCloneError'); };
  const r = recorder();
  page.exec(r.success, r.fail, 'S', 'a', []);
  await tick();
  assert.match(r.calls.fail[0], /DataCloneError/);
});

test('document events carry their data, and checkHandlers skips unheard events', () => {
  const page = loadBridge();
  const seen = [];
  page.document.addEventListener('resume', (event) => seen.push(['resume', event.reason, event.detail]));
  page.evaluate("tavolin.fireDocumentEvent('resume', {reason: 'x'});");
  assert.deepEqual(plain(seen), [['resume', 'x', { reason: 'x' }]]);

  assert.equal(page.evaluate("tavolin.fireDocumentEvent('pause', null, true);"), false);
  const onPause = () => seen.push(['pause']);
  page.document.addEventListener('pause', onPause);
  assert.equal(page.evaluate("tavolin.fireDocumentEvent('pause', null, true);"), true);
  page.document.removeEventListener('pause', onPause);
  assert.equal(page.tavolin.fireDocumentEvent('pause', null, true), false);
  assert.deepEqual(seen.map((s) => s[0]), ['resume', 'pause']);
});

test('deviceready fires once after the document is parsed, also for late listeners', async () => {
  const page = loadBridge({ readyState: 'loading' });
  let early = 0;
  page.document.addEventListener('deviceready', () => { early += 1; });
  await tick();
  assert.equal(early, 0, 'not before DOMContentLoaded');
  assert.equal(page.tavolin.isReady, false);

  page.document.dispatchEvent(new Event('DOMContentLoaded'));
  await page.tavolin.ready();
  assert.equal(early, 1);

  // The host's open-URL script registers its listener after the page has loaded.
  const opened = [];
  page.context.handleOpenURL = (url) => opened.push(url);
  page.evaluate(`document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL("tavolin-showcase://open/x");}});`);
  await tick();
  assert.deepEqual(opened, ['tavolin-showcase://open/x']);
  page.document.dispatchEvent(new Event('DOMContentLoaded'));
  await tick();
  assert.equal(early, 1, 'never twice');
});

test('a listener that a deviceready handler adds still runs', async () => {
  const page = loadBridge();
  const seen = [];
  page.document.addEventListener('deviceready', () => {
    seen.push('outer');
    page.document.addEventListener('deviceready', () => seen.push('inner'));
  });
  await page.tavolin.ready();
  await tick();
  assert.deepEqual(seen, ['outer', 'inner']);
});

test('modules are reached through require', () => {
  const page = loadBridge();
  assert.equal(page.tavolin.require('tavolin/exec'), page.tavolin.exec);
  assert.throws(() => page.tavolin.require('tavolin/nothing'), /not found/);
});
