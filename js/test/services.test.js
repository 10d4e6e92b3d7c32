'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadBridge, tick, outcome, plain } = require('../testing/harness');

// Each wrapper call and the command array the host must receive (callback id left out).
const commands = [
  [(t) => t.device.getInfo(), ['Device', 'getDeviceInfo', []]],
  [(t) => t.network.getInfo(), ['NetworkStatus', 'getConnectionInfo', []]],
  [(t) => t.geolocation.getCurrentPosition({ enableHighAccuracy: true }), ['Geolocation', 'getLocation', [true]]],
  [(t) => t.geolocation.stop(), ['Geolocation', 'stopLocation', []]],
  [(t) => t.statusBar.backgroundColorByHexString('#3b5bdb'), ['StatusBar', 'backgroundColorByHexString', ['#3b5bdb']]],
  [(t) => t.statusBar.overlaysWebView(false), ['StatusBar', 'overlaysWebView', [false]]],
  [(t) => t.statusBar.hide(), ['StatusBar', 'hide', []]],
  [(t) => t.review.launch(), ['LaunchReview', 'launch', [null]]],
  [(t) => t.review.rating(), ['LaunchReview', 'rating', []]],
  [(t) => t.sqlite.open({ name: 'a.db' }), ['SQLitePlugin', 'open', [{ name: 'a.db', dblocation: 'docs' }]]],
  [(t) => t.sqlite.open({ name: 'a.db', location: 'nosync', createFromResource: true }),
    ['SQLitePlugin', 'open', [{ name: 'a.db', dblocation: 'nosync', createFromResource: true }]]],
  [(t) => t.sqlite.deleteDatabase({ name: 'a.db', location: 'libs' }), ['SQLitePlugin', 'delete', [{ path: 'a.db', dblocation: 'libs' }]]],
  [(t) => t.sqlite.echo('x'), ['SQLitePlugin', 'echoStringValue', [{ value: 'x' }]]],
  [(t) => new t.sqlite.Database('a.db').executeSql('SELECT ?', [1]),
    ['SQLitePlugin', 'backgroundExecuteSqlBatch', [{ dbargs: { dbname: 'a.db' }, executes: [{ sql: 'SELECT ?', params: [1] }], inParts: true, rowlessAsNumbers: true }]]],
  [(t) => new t.sqlite.Database('a.db').close(), ['SQLitePlugin', 'close', [{ path: 'a.db' }]]],
  [(t) => t.dialogs.alert('Hi'), ['Notification', 'alert', ['Hi', 'Alert', 'OK']]],
  [(t) => t.dialogs.confirm('Sure?', 'Q', ['Yes', 'No', 'Later']), ['Notification', 'confirm', ['Sure?', 'Q', ['Yes', 'No', 'Later']]]],
  [(t) => t.dialogs.prompt('Name?', 'Who', ['OK', 'Cancel'], 'Ann'), ['Notification', 'prompt', ['Name?', 'Who', ['OK', 'Cancel'], 'Ann']]],
  [(t) => t.dialogs.beep(3), ['Notification', 'beep', [3]]],
  [(t) => t.toast.show({ message: 'm', duration: 'short', position: 'bottom' }),
    ['Toast', 'show', [{ message: 'm', duration: 'short', position: 'bottom' }]]],
  [(t) => t.toast.hide(), ['Toast', 'hide', []]],
  [(t) => t.sharing.available(), ['SocialSharing', 'available', []]],
  [(t) => t.sharing.canShareVia('email'), ['SocialSharing', 'canShareVia', [null, null, null, null, 'email']]],
  [(t) => t.sharing.share('m', null, ['www/a.png']), ['SocialSharing', 'share', ['m', null, ['www/a.png'], null, null]]],
  [(t) => t.sharing.shareViaEmail({ message: 'b', to: ['a@b.c'] }), ['SocialSharing', 'shareViaEmail', ['b', null, ['a@b.c'], null, null, null]]],
  [(t) => t.sharing.shareViaSMS('hi', '1,2'), ['SocialSharing', 'shareViaSMS', [{ message: 'hi', subject: null, image: null }, '1,2']]],
  [(t) => t.sharing.shareViaInstagram('c', ['x.jpg']), ['SocialSharing', 'shareViaInstagram', ['c', null, ['x.jpg']]]],
  [(t) => t.sharing.shareViaWhatsApp('m', null, 'https://a', { phone: '123' }), ['SocialSharing', 'shareViaWhatsApp', ['m', null, null, 'https://a', null, '123']]],
  [(t) => t.universalLinks.subscribe('openNews', () => {}), ['UniversalLinks', 'jsSubscribeForEvent', ['openNews']]],
  [(t) => t.universalLinks.unsubscribe(), ['UniversalLinks', 'jsUnsubscribeFromEvent', ['didLaunchAppFromLink']]],
  [(t) => t.launchScreen.hide(), ['LaunchScreen', 'hide', []]],
  [(t) => t.console.warn('disk', 'low'), ['Console', 'logLevel', ['WARN', 'disk low']]],
  [(t) => t.webview.allowsBackForwardNavigationGestures(true), ['TVLWebViewEngine', 'allowsBackForwardNavigationGestures', [1]]],
];

test('wrappers post the command arrays of their service', async (t) => {
  for (const [invoke, expected] of commands) {
    await t.test(expected.slice(0, 2).join('.'), () => {
      const page = loadBridge();
      const promise = invoke(page.tavolin);
      if (promise && promise.catch) promise.catch(() => {});
      assert.deepEqual(page.posted[page.posted.length - 1].slice(1), expected);
    });
  }
});

test('actions without an answer send no callback id', () => {
  const page = loadBridge();
  page.tavolin.dialogs.beep();
  page.tavolin.launchScreen.show();
  page.tavolin.console.log('x');
  for (const command of page.posted.slice(-3)) assert.equal(command[0], null);
});

test('the status bar registers at start-up and reports visibility and taps', () => {
  const page = loadBridge();
  const ready = page.last('StatusBar', '_ready');
  const visible = [];
  const taps = [];
  page.tavolin.statusBar.onVisibilityChange((v) => visible.push(v));
  page.tavolin.statusBar.onTap((e) => taps.push(e.type));
  page.answer(ready[0], 1, 'true', true);
  page.answer(ready[0], 1, '{"type":"tap"}', true);
  page.answer(ready[0], 1, 'false', true);
  assert.deepEqual(visible, [true, false]);
  assert.deepEqual(taps, ['tap']);
  assert.equal(page.tavolin.statusBar.isVisible, false);
  assert.equal(page.tavolin.statusBar.ready(), page.tavolin.statusBar.ready(), 'one registration per page');
});

test('the network type is watched through one subscription, with online and offline events', async () => {
  const page = loadBridge();
  const events = [];
  page.document.addEventListener('offline', () => events.push('offline'));
  page.document.addEventListener('online', () => events.push('online'));
  const changes = [];
  page.tavolin.network.onChange((type) => changes.push(type));
  const first = page.last('NetworkStatus', 'getConnectionInfo')[0];
  page.answer(first, 1, '"wifi"', true);
  page.answer(first, 1, '"none"', true);
  page.answer(first, 1, '"4g"', true);
  page.answer(first, 1, '"wifi"', true);
  assert.deepEqual(changes, ['none', '4g', 'wifi']);
  assert.deepEqual(events, ['offline', 'online']);

  const again = page.tavolin.network.getInfo();
  const second = page.last('NetworkStatus', 'getConnectionInfo')[0];
  assert.equal(page.exec.hasCallback(first), false, 'the host answers only the latest caller');
  page.answer(second, 1, '"wifi"', true);
  assert.equal(await again, 'wifi');
});

test('network calls made together all settle with the answer they wait for', async () => {
  const page = loadBridge();
  const calls = [page.tavolin.network.getInfo(), page.tavolin.network.getInfo(), page.tavolin.network.getInfo()];
  // The host answers every command on its own callback.
  for (const command of page.posted.filter((c) => c[2] === 'getConnectionInfo')) page.answer(command[0], 1, '"wifi"', true);
  assert.deepEqual(await Promise.all(calls.map(outcome)), [{ resolved: 'wifi' }, { resolved: 'wifi' }, { resolved: 'wifi' }]);

  const failing = [page.tavolin.network.getInfo(), page.tavolin.network.getInfo()];
  page.answer(page.last('NetworkStatus', 'getConnectionInfo')[0], 9, '"unavailable"', false);
  for (const call of failing) assert.match((await outcome(call)).rejected.message, /unavailable/);
  const after = page.tavolin.network.getInfo();
  page.answer(page.last('NetworkStatus', 'getConnectionInfo')[0], 1, '"4g"', true);
  assert.equal(await after, '4g', 'a failed call does not hold the next one back');
});

test('positions come in the shape of the web platform, errors with their codes', async () => {
  const page = loadBridge();
  const position = page.tavolin.geolocation.getCurrentPosition();
  page.answer(page.last('Geolocation', 'getLocation')[0], 1,
    '{"latitude":45.1,"longitude":7.6,"altitude":240,"accuracy":12,"altitudeAccuracy":3,"heading":-1,"velocity":0.5,"timestamp":1700000000000.5}', false);
  assert.deepEqual(plain(await position), {
    coords: { latitude: 45.1, longitude: 7.6, altitude: 240, accuracy: 12, altitudeAccuracy: 3, heading: -1, speed: 0.5 },
    timestamp: 1700000000000.5,
  });

  const denied = page.tavolin.geolocation.getCurrentPosition();
  page.answer(page.last('Geolocation', 'getLocation')[0], 9, '{"code":1,"message":"Location services are disabled."}', false);
  await assert.rejects(denied, (error) => error instanceof page.tavolin.BridgeError && error instanceof page.evaluate('Error')
    && error.code === 1 && /disabled/.test(error.message) && typeof error.stack === 'string');

  const slow = page.tavolin.geolocation.getCurrentPosition({ timeout: 5 });
  const slowId = page.last('Geolocation', 'getLocation')[0];
  await assert.rejects(slow, (error) => error instanceof page.tavolin.BridgeError && error.code === 3);
  assert.equal(page.exec.hasCallback(slowId), false);
});

test('the compat layer hands navigator.geolocation\'s error objects to its callbacks', async () => {
  const page = loadBridge();
  const errors = [];
  const fail = (error) => errors.push(error);
  page.tavolin.geolocation.compat.getCurrentPosition(() => {}, fail);
  page.answer(page.last('Geolocation', 'getLocation')[0], 9, '{"code":1,"message":""}', false);
  await tick();
  page.tavolin.geolocation.compat.watchPosition(() => {}, fail);
  page.answer(page.last('Geolocation', 'addWatch')[0], 9, '{"code":2,"message":"no fix"}', false);
  page.tavolin.geolocation.compat.getCurrentPosition(() => {}, fail, { timeout: 0 });
  await tick();
  assert.deepEqual(plain(errors.map(({ code, message }) => ({ code, message }))),
    [{ code: 1, message: '' }, { code: 2, message: 'no fix' }, { code: 3, message: 'Position request timed out.' }]);
  assert.ok(errors.every((error) => !(error instanceof page.evaluate('Error')) && error.PERMISSION_DENIED === 1 && error.TIMEOUT === 3));
});

test('a watch keeps its callback until it is cleared', () => {
  const page = loadBridge();
  const seen = [];
  const id = page.tavolin.geolocation.watchPosition((p) => seen.push(p.coords.latitude),
    (e) => seen.push(e instanceof page.tavolin.BridgeError ? 'error ' + e.code : 'not an Error'));
  const [callbackId, , , args] = page.last('Geolocation', 'addWatch');
  assert.equal(args[0], id);
  page.answer(callbackId, 1, '{"latitude":1}', true);
  page.answer(callbackId, 9, '{"code":2,"message":""}', false);
  page.answer(callbackId, 1, '{"latitude":2}', true);
  assert.deepEqual(seen, [1, 'error 2', 2]);
  page.tavolin.geolocation.clearWatch(id);
  assert.deepEqual(plain(page.last('Geolocation', 'clearWatch')), [null, 'Geolocation', 'clearWatch', [id]]);
  assert.equal(page.exec.hasCallback(callbackId), false);
});

test('a toast resolves when shown and reports its own event, also once a newer toast replaced it', async (t) => {
  for (const quick of [false, true]) {
    await t.test(quick ? 'the second show comes before the first is answered' : 'one after the other', async () => {
      const page = loadBridge();
      const events = [];
      const first = page.tavolin.toast.show({ message: 'one', position: 'top' }, (e) => events.push(['first', e.event, e.message]));
      const firstId = page.last('Toast', 'show')[0];
      if (!quick) page.answer(firstId, 1, 'null', true);
      const second = page.tavolin.toast.show({ message: 'two', position: 'top' }, (e) => events.push(['second', e.event, e.message]));
      const secondId = page.last('Toast', 'show')[0];
      if (quick) page.answer(firstId, 1, 'null', true);
      page.answer(firstId, 1, '{"message":"one","event":"hide"}', false);
      page.answer(secondId, 1, 'null', true);
      assert.deepEqual(await Promise.all([first, second].map(outcome)), [{ resolved: undefined }, { resolved: undefined }]);
      assert.equal(page.exec.hasCallback(firstId), false, 'the first callback goes with its event');
      page.answer(secondId, 1, '{"message":"two","event":"hide"}', false);
      assert.deepEqual(events, [['first', 'hide', 'one'], ['second', 'hide', 'two']]);
      assert.equal(page.exec.hasCallback(secondId), false);
    });
  }

  const page = loadBridge();
  const bad = page.tavolin.toast.show({ message: 'x', position: 'Top' });
  page.answer(page.last('Toast', 'show')[0], 9, `"invalid position. valid options are 'top', 'center' and 'bottom'"`, false);
  await assert.rejects(bad, /invalid position/);
});

test('the rating prompt resolves with "requested" and releases an earlier call\'s callback', async () => {
  const page = loadBridge();
  const statuses = [];
  const first = page.tavolin.review.rating((status) => {
    statuses.push('first ' + status);
    throw new Error('page bug');
  });
  const firstId = page.last('LaunchReview', 'rating')[0];
  const second = page.tavolin.review.rating((status) => statuses.push('second ' + status));
  const secondId = page.last('LaunchReview', 'rating')[0];
  page.answer(firstId, 1, '"requested"', true);
  page.answer(secondId, 1, '"requested"', true);
  assert.deepEqual(await Promise.all([first, second].map(outcome)), [{ resolved: 'requested' }, { resolved: 'requested' }]);
  assert.equal(page.exec.hasCallback(firstId), false, 'the host sends later statuses to the newest call');
  page.answer(secondId, 1, '"shown"', true);
  page.answer(secondId, 1, '"dismissed"', false);
  assert.deepEqual(statuses, ['first requested', 'second requested', 'second shown', 'second dismissed']);
  assert.equal(page.errors.length, 1, 'the throwing onStatus is reported');

  const refused = page.tavolin.review.rating();
  page.answer(page.last('LaunchReview', 'rating')[0], 9, '"This system has no in-app rating dialog"', false);
  await assert.rejects(refused, (error) => error.name === 'BridgeError' && /no in-app rating dialog/.test(error.message));
});

test('sharing availability answers become booleans', async () => {
  const page = loadBridge();
  const available = page.tavolin.sharing.available();
  page.answer(page.last('SocialSharing', 'available')[0], 1, '0', false);
  assert.equal(await available, false);

  const email = page.tavolin.sharing.canShareViaEmail();
  page.answer(page.last('SocialSharing', 'canShareViaEmail')[0], 9, '"not available"', false);
  assert.equal(await email, false);

  const sms = page.tavolin.sharing.canShareVia('sms');
  page.answer(page.last('SocialSharing', 'canShareVia')[0], 1, 'null', false);
  assert.equal(await sms, true);

  const odd = page.tavolin.sharing.canShareVia('sms');
  page.answer(page.last('SocialSharing', 'canShareVia')[0], 9, '"broken"', false);
  await assert.rejects(odd, /broken/);
});

test('saving to the photo album answers for every file', async (t) => {
  // Answers each photo-album command as the host does, once, from `answers` in turn.
  async function save(files, answers, calls = 1) {
    const page = loadBridge();
    const promises = Array.from({ length: calls }, () => page.tavolin.sharing.saveToPhotoAlbum(files));
    const sent = [];
    for (const [status, message] of answers) {
      await tick();
      const command = page.last('SocialSharing', 'saveToPhotoAlbum');
      sent.push(command[3]);
      page.answer(command[0], status, JSON.stringify(message), false);
    }
    return { sent: plain(sent), results: await Promise.all(promises.map(outcome)) };
  }
  const saved = [1, null];
  const notAnImage = [9, 'no valid image was passed'];
  await t.test('each file goes alone, in order', async () => {
    const { sent, results } = await save(['a.png', 'b.png'], [saved, saved]);
    assert.deepEqual(sent, [[['a.png']], [['b.png']]]);
    assert.deepEqual(results, [{ resolved: undefined }]);
  });
  await t.test('a failure after a saved image rejects and names its file', async () => {
    const { results: [result] } = await save(['a.png', 'www/missing.png', 'c.png'], [saved, notAnImage, saved]);
    assert.match(result.rejected.message, /1 of 3 images not saved: image 2 \(www\/missing\.png\): no valid image was passed/);
    assert.deepEqual(plain(result.rejected.failures), [{ index: 1, file: 'www/missing.png', detail: 'no valid image was passed' }]);
  });
  await t.test('an empty list gets the host\'s answer', async () => {
    const { sent, results: [result] } = await save([], [notAnImage]);
    assert.deepEqual(sent, [[[]]]);
    assert.match(result.rejected.message, /no valid image was passed/);
  });
  await t.test('two calls at once keep their answers apart', async () => {
    const { sent, results } = await save(['a.png'], [saved, notAnImage], 2);
    assert.equal(sent.length, 2);
    assert.deepEqual(results[0], { resolved: undefined });
    assert.match(results[1].rejected.message, /no valid image/);
  });
});

test('link events reach every listener of their event through one host subscription', () => {
  const page = loadBridge();
  const links = [];
  const subscriptions = () => page.posted.filter((c) => c[2] === 'jsSubscribeForEvent');
  const offFirst = page.tavolin.universalLinks.subscribe('openNews', (e) => links.push('first ' + e.data.path));
  const offSecond = page.tavolin.universalLinks.subscribe('openNews', (e) => links.push('second ' + e.data.path));
  assert.equal(subscriptions().length, 1);
  const id = subscriptions()[0][0];
  page.answer(id, 1, '{"event":"openNews","data":{"path":"/news/1"}}', true);
  offFirst();
  offFirst();
  page.answer(id, 1, '{"event":"openNews","data":{"path":"/news/2"}}', true);
  assert.deepEqual(links, ['first /news/1', 'second /news/1', 'second /news/2']);

  offSecond();
  assert.deepEqual(plain(page.last('UniversalLinks', 'jsUnsubscribeFromEvent')), [null, 'UniversalLinks', 'jsUnsubscribeFromEvent', ['openNews']]);
  assert.equal(page.exec.hasCallback(id), false, 'the last listener gone, the host subscription goes');

  page.tavolin.universalLinks.subscribe(undefined, (e) => links.push('default ' + e.event));
  page.tavolin.universalLinks.unsubscribe();
  page.tavolin.universalLinks.subscribe(undefined, (e) => links.push('again ' + e.event));
  assert.equal(subscriptions().length, 3, 'unsubscribe drops every listener of the event');
  page.answer(page.last('UniversalLinks', 'jsSubscribeForEvent')[0], 1, '{"event":"didLaunchAppFromLink","data":{}}', true);
  assert.deepEqual(links.slice(3), ['again didLaunchAppFromLink']);
});

test('opened URLs reach every subscriber and an existing handleOpenURL', () => {
  const page = loadBridge();
  const urls = [];
  page.context.handleOpenURL = (url) => urls.push('page ' + url);
  page.tavolin.openURL.subscribe((url) => urls.push('sub ' + url));
  page.evaluate('handleOpenURL("tavolin-showcase://open/a")');
  assert.deepEqual(urls, ['page tavolin-showcase://open/a', 'sub tavolin-showcase://open/a']);
});

test('the URL that opened the app waits for the first subscriber', async () => {
  const page = loadBridge();
  await page.tavolin.ready();
  // The host's script, evaluated once the page has loaded.
  page.evaluate(`document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL("tavolin-showcase://open/launch");}});`);
  await tick();
  const urls = [];
  page.tavolin.openURL.subscribe((url) => urls.push('first ' + url));
  page.tavolin.openURL.subscribe((url) => urls.push('same turn ' + url));
  await tick();
  page.tavolin.openURL.subscribe((url) => urls.push('later ' + url));
  page.evaluate('handleOpenURL("tavolin-showcase://open/next")');
  await tick();
  assert.deepEqual(urls, ['first tavolin-showcase://open/launch', 'same turn tavolin-showcase://open/launch',
    'first tavolin-showcase://open/next', 'same turn tavolin-showcase://open/next', 'later tavolin-showcase://open/next']);
});

test('logging never throws and writes what it cannot encode as text', () => {
  const page = loadBridge();
  const circular = page.evaluate('const c = { name: "c" }; c.self = c; c');
  const bare = page.evaluate('Object.create(null)');
  const jscError = page.evaluate('const e = new Error("boom"); e.stack = "f@app://localhost/a.js:1:2"; e');
  const revoked = page.evaluate('const r = Proxy.revocable({}, {}); r.revoke(); r.proxy');
  const cases = [
    [revoked, '[unprintable object]'],
    [undefined, 'undefined'],
    [circular, '[object Object]'],
    [10n, '10'],
    [page.evaluate('Symbol("s")'), 'Symbol(s)'],
    [page.evaluate('(function named() {})'), 'function named() {}'],
    [bare, '{}'],
    [jscError, 'Error: boom\nf@app://localhost/a.js:1:2'],
    [null, 'null'],
    [{ n: 1 }, '{"n":1}'],
  ];
  page.tavolin.console.attach();
  for (const [value, text] of cases) {
    for (const log of [(v) => page.tavolin.console.log(v), (v) => page.context.console.log(v)]) {
      assert.doesNotThrow(() => log(value));
      assert.equal(page.last('Console', 'logLevel')[3][1], text);
    }
  }
  assert.doesNotThrow(() => page.tavolin.console.logLevel(bare, bare));
});

test('an attached console also writes to the host log', () => {
  const page = loadBridge();
  page.tavolin.console.attach();
  page.context.console.error('bad', { n: 1 });
  assert.deepEqual(plain(page.last('Console', 'logLevel')), [null, 'Console', 'logLevel', ['ERROR', 'bad {"n":1}']]);
  assert.equal(page.errors.length, 1, 'the original console still gets the line');
});
