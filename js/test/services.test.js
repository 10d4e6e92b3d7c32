'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadBridge, tick, plain } = require('../testing/harness');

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
    ['SQLitePlugin', 'backgroundExecuteSqlBatch', [{ dbargs: { dbname: 'a.db' }, executes: [{ sql: 'SELECT ?', params: [1] }] }]]],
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
  await assert.rejects(denied, (error) => error.code === 1 && error.PERMISSION_DENIED === 1 && /disabled/.test(error.message));

  const slow = page.tavolin.geolocation.getCurrentPosition({ timeout: 5 });
  const slowId = page.last('Geolocation', 'getLocation')[0];
  await assert.rejects(slow, (error) => error.code === 3);
  assert.equal(page.exec.hasCallback(slowId), false);
});

test('a watch keeps its callback until it is cleared', () => {
  const page = loadBridge();
  const seen = [];
  const id = page.tavolin.geolocation.watchPosition((p) => seen.push(p.coords.latitude), (e) => seen.push('error ' + e.code));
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

test('a toast resolves when shown and reports its event; a newer toast takes the events over', async () => {
  const page = loadBridge();
  const events = [];
  const first = page.tavolin.toast.show({ message: 'one', position: 'top' }, (e) => events.push(['first', e.event]));
  const firstId = page.last('Toast', 'show')[0];
  page.answer(firstId, 1, 'null', true);
  await first;
  page.tavolin.toast.show({ message: 'two', position: 'top' }, (e) => events.push(['second', e.event, e.message]));
  const secondId = page.last('Toast', 'show')[0];
  assert.equal(page.exec.hasCallback(firstId), false);
  page.answer(secondId, 1, 'null', true);
  page.answer(secondId, 1, '{"message":"two","event":"hide"}', false);
  assert.deepEqual(events, [['second', 'hide', 'two']]);

  const bad = page.tavolin.toast.show({ message: 'x', position: 'Top' });
  page.answer(page.last('Toast', 'show')[0], 9, `"invalid position. valid options are 'top', 'center' and 'bottom'"`, false);
  await assert.rejects(bad, /invalid position/);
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

test('link subscriptions stay open and a new one for the same event replaces the old', () => {
  const page = loadBridge();
  const links = [];
  page.tavolin.universalLinks.subscribe('openNews', (e) => links.push(e.data.path));
  const first = page.last('UniversalLinks', 'jsSubscribeForEvent')[0];
  page.answer(first, 1, '{"event":"openNews","data":{"path":"/news/1"}}', true);
  page.answer(first, 1, '{"event":"openNews","data":{"path":"/news/2"}}', true);
  page.tavolin.universalLinks.subscribe('openNews', (e) => links.push('again ' + e.data.path));
  assert.equal(page.exec.hasCallback(first), false);
  page.answer(page.last('UniversalLinks', 'jsSubscribeForEvent')[0], 1, '{"event":"openNews","data":{"path":"/news/3"}}', true);
  assert.deepEqual(links, ['/news/1', '/news/2', 'again /news/3']);
});

test('opened URLs reach every subscriber and an existing handleOpenURL', () => {
  const page = loadBridge();
  const urls = [];
  page.context.handleOpenURL = (url) => urls.push('page ' + url);
  page.tavolin.openURL.subscribe((url) => urls.push('sub ' + url));
  page.evaluate('handleOpenURL("tavolin-showcase://open/a")');
  assert.deepEqual(urls, ['page tavolin-showcase://open/a', 'sub tavolin-showcase://open/a']);
});

test('an attached console also writes to the host log', () => {
  const page = loadBridge();
  page.tavolin.console.attach();
  page.context.console.error('bad', { n: 1 });
  assert.deepEqual(plain(page.last('Console', 'logLevel')), [null, 'Console', 'logLevel', ['ERROR', 'bad {"n":1}']]);
  assert.equal(page.errors.length, 1, 'the original console still gets the line');
});
