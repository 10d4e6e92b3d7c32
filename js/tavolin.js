/*
 * tavolin.js: the page side of the Tavolin bridge. Plain JavaScript, no build step.
 *
 * Load it before the page's own scripts: <script src="tavolin.js"></script>
 * Everything lives on the global `tavolin`; every call that the host answers returns a Promise.
 *
 * Bridge
 *   tavolin.exec(success, fail, service, action, args)   raw command; returns the callback id
 *   tavolin.require('tavolin/exec')                       exec with nativeCallback,
 *                                                         nativeEvalAndFetch, nativeFetchMessages,
 *                                                         setMode('message'|'queue'), mode()
 *   tavolin.require('tavolin/base64')                     fromArrayBuffer(buf), toArrayBuffer(text)
 *   tavolin.fireDocumentEvent(name, data, checkHandlers)  dispatches a document event
 *   tavolin.ready() -> Promise                            settles with "deviceready"
 *   document events: "deviceready" (replayed to late listeners), "pause", "resume", "resign",
 *   "active", and "online"/"offline" once the network service is in use.
 *
 * Services (service names as config.xml maps them)
 *   tavolin.webview.allowsBackForwardNavigationGestures(on)         TVLWebViewEngine
 *   tavolin.device.getInfo() -> record                               Device
 *   tavolin.network.getInfo() -> type; onChange(fn) -> off; type     NetworkStatus
 *   tavolin.geolocation.getCurrentPosition(opts), watchPosition(ok, err, opts) -> id,
 *     clearWatch(id), stop(); tavolin.geolocation.compat: navigator.geolocation's shape
 *                                                                    Geolocation
 *   tavolin.statusBar.ready() (called at start-up), show(), hide(), overlaysWebView(on), styleDefault(),
 *     styleLightContent(), backgroundColorByName(n), backgroundColorByHexString(h),
 *     onVisibilityChange(fn), onTap(fn), isVisible                   StatusBar
 *   tavolin.review.rating(onStatus) -> "requested"; launch(appStoreId)  LaunchReview
 *   tavolin.sqlite.open({name, location, createFromResource}) -> db; deleteDatabase(opts);
 *     echo(value); db.executeSql(sql, params), db.sqlBatch(list),
 *     db.transaction(async (tx) => tx.executeSql(sql, params)), db.close()  SQLitePlugin
 *   tavolin.dialogs.alert/confirm/prompt(...), beep(times)           Notification
 *   tavolin.toast.show(options, onEvent), hide()                     Toast
 *   tavolin.sharing.available(), share(...), shareWithOptions(o), canShareVia(via),
 *     canShareViaEmail(), shareVia(...), shareViaTwitter/Facebook/Email/SMS/Instagram/
 *     WhatsApp(...), saveToPhotoAlbum(files)                          SocialSharing
 *   tavolin.universalLinks.subscribe(event, fn) -> off, unsubscribe(event)  UniversalLinks
 *   tavolin.openURL.subscribe(fn) -> off                             HandleOpenURL
 *   tavolin.launchScreen.show(), hide()                              LaunchScreen
 *   tavolin.console.log/info/warn/error(text), logLevel(level, text), attach()  Console
 *
 * A failed call rejects with a tavolin.BridgeError: `detail` holds the host's message as it
 * came, `code` its "code" when the message is an error object. tavolin.d.ts declares all of
 * it, with what each call resolves with and when it rejects.
 */
(function (global) {
  'use strict';

  if (global.tavolin && global.tavolin.exec) return;  // loaded twice: keep the first bridge

  const document = global.document;
  const OK = 1;
  const NO_RESULT = 0;

  // ---- base64 and binary values --------------------------------------------------------

  const isArrayBuffer = (value) => Object.prototype.toString.call(value) === '[object ArrayBuffer]';
  // Most values checked are primitives (every SQL parameter is), told apart here without the
  // tag string, which costs a batch of inserts more than the rest of its checks.
  const isBinary = (value) => value !== null && typeof value === 'object' &&
    (isArrayBuffer(value) || ArrayBuffer.isView(value));

  function bytesOf(value) {
    if (isArrayBuffer(value)) return new Uint8Array(value);
    return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }

  // btoa takes a binary string; building it in chunks keeps large buffers off the call stack.
  function fromArrayBuffer(value) {
    const bytes = bytesOf(value);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return global.btoa(binary);
  }

  function toArrayBuffer(text) {
    const binary = global.atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  }

  // The host converts direct arguments only, so nested buffers are left to JSON as they are.
  function encodeArgs(args) {
    return args.map((arg) => (isBinary(arg) ? { TVLType: 'ArrayBuffer', data: fromArrayBuffer(arg) } : arg));
  }

  function decodeMessage(message) {
    if (!message || typeof message !== 'object') return message;
    if (message.TVLType === 'ArrayBuffer' && typeof message.data === 'string') return toArrayBuffer(message.data);
    if (message.TVLType === 'MultiPart' && Array.isArray(message.messages)) return message.messages.map(decodeMessage);
    return message;
  }

  // ---- commands out, results in -----------------------------------------------------

  const callbacks = new Map();
  let callbackSerial = Math.floor(Math.random() * 1e9);
  const queue = [];
  let mode = 'message';

  function nativeHandler() {
    const webkit = global.webkit;
    return webkit && webkit.messageHandlers && webkit.messageHandlers.tavolin;
  }

  // Callback ids travel inside single quotes in the host's result script, so they hold only
  // letters, digits, ".", "_" and "-".
  function newCallbackId(service) {
    callbackSerial += 1;
    return String(service).replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 40) + callbackSerial;
  }

  // JSON.stringify writes a lone surrogate (text cut in the middle of an emoji) as an escape that
  // a strict JSON reader refuses; such text goes with U+FFFD in its place, as UTF-8 would hold it.
  const loneSurrogateEscape = /\\ud[89a-f][0-9a-f]{2}/;
  const loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const wellFormed = (text) => (text.toWellFormed ? text.toWellFormed() : text.replace(loneSurrogate, '\ufffd'));
  function wellFormedStrings(key, value) {
    if (typeof value === 'string') return wellFormed(value);
    if (!value || typeof value !== 'object' || Array.isArray(value)) return value;
    const keys = Object.keys(value);
    if (keys.every((name) => wellFormed(name) === name)) return value;
    const copy = {};
    for (const name of keys) copy[wellFormed(name)] = value[name];
    return copy;
  }

  function jsonText(value) {
    const text = JSON.stringify(value);
    // A plain search rules out most texts faster than the pattern does.
    const lone = text.indexOf('\\ud') >= 0 && loneSurrogateEscape.test(text);
    return lone ? JSON.stringify(value, wellFormedStrings) : text;
  }

  function post(command) {
    const handler = nativeHandler();
    if (mode === 'queue' || !handler) {
      queue.push(command);
      return;
    }
    handler.postMessage(jsonText(command));
  }

  // The host names the services config.xml maps; a call to any other one would never be
  // answered, so it fails at once with the line that maps it: the host's own services and those
  // the app declares (declareServices) by their classes and modules.
  // services:begin (generated from src/plugins/services.json by js/tools/services.js --write)
  const builtInServices = {
    device: 'TVLDevice',
    networkstatus: 'TVLConnection',
    geolocation: 'TVLLocation',
    statusbar: 'TVLStatusBar',
    launchreview: 'LaunchReview',
    sqliteplugin: 'SQLitePlugin',
    notification: 'TVLNotification',
    toast: 'Toast',
    socialsharing: 'SocialSharing',
    universallinks: 'TULPlugin',
    handleopenurl: 'TVLHandleOpenURL',
    launchscreen: 'TVLLaunchScreen',
    gesturehandler: 'TVLGestureHandler',
    console: 'TVLLogger',
    intentandnavigationfilter: 'TVLIntentAndNavigationFilter',
    tvlwebviewengine: 'TVLWebViewEngine',
  };
  // services:end
  const declaredServices = {};

  function declareServices(services) {
    for (const [name, { className, library } = {}] of Object.entries(services || {})) {
      if (typeof className !== 'string' || (library !== undefined && typeof library !== 'string')) {
        throw new TypeError('service ' + name + ' needs a className and, if any, a library path');
      }
      declaredServices[name.toLowerCase()] = { className, library };
    }
  }

  function featureLine(name) {
    const key = name.toLowerCase();
    const declared = declaredServices[key];
    const className = declared ? declared.className : builtInServices[key] || 'ThePluginClass';
    const library = declared && declared.library
      ? '<param name="linux-library" value="' + declared.library + '" />' : '';
    return '<feature name="' + name + '"><param name="ios-package" value="' + className + '" />' + library + '</feature>';
  }

  function unmappedService(service) {
    const mapped = global.TVL_SERVICES;
    if (!Array.isArray(mapped)) return null;
    const name = String(service);
    if (mapped.indexOf(name.toLowerCase()) >= 0) return null;
    return 'service "' + name + '" is not mapped in config.xml; add ' + featureLine(name);
  }

  // A persistent callback stays registered whatever keepCallback says, until the page removes
  // it: the host answers a watch's error without keeping the callback, yet the watch goes on.
  // A frame of the app's own origin inside another one calls through the top frame's bridge,
  // where the host's answers arrive.
  function topDispatch() {
    if (global.top === global) return null;
    try {
      const exec = global.top.tavolin && global.top.tavolin.exec;
      return exec && exec.dispatch ? exec.dispatch : null;
    } catch (error) {
      return null;  // the top frame is of another origin
    }
  }

  function dispatch(success, fail, service, action, args, persistent) {
    const viaTop = topDispatch();
    if (viaTop) return viaTop(success, fail, service, action, args, persistent);
    const unmapped = unmappedService(service);
    if (unmapped) {
      if (fail) Promise.resolve().then(() => fail(unmapped));
      return null;
    }
    const list = encodeArgs(Array.isArray(args) ? args : args === undefined ? [] : [args]);
    let callbackId = null;
    if (success || fail) {
      callbackId = newCallbackId(service);
      callbacks.set(callbackId, { success, fail, persistent });
    }
    try {
      post([callbackId, service, action, list]);
    } catch (error) {
      // A value the message channel cannot carry: the call fails, the page goes on.
      callbacks.delete(callbackId);
      if (fail) setTimeout(() => fail('cannot send ' + service + '.' + action + ': ' + error), 0);
    }
    return callbackId;
  }

  function exec(success, fail, service, action, args) {
    return dispatch(success, fail, service, action, args, false);
  }

  function listen(success, fail, service, action, args) {
    return dispatch(success, fail, service, action, args, true);
  }

  function report(error) {
    if (global.console) global.console.error('tavolin: error in callback:', error);
  }

  function nativeCallback(callbackId, status, message, keepCallback /* , debug */) {
    const entry = callbacks.get(callbackId);
    if (entry) {
      if (!keepCallback && !entry.persistent) callbacks.delete(callbackId);
      const handler = status === OK ? entry.success : status === NO_RESULT ? null : entry.fail;
      if (handler) {
        try {
          handler(decodeMessage(message));
        } catch (error) {
          report(error);
        }
      }
    }
    // Commands issued by the callback ride back on the script's value.
    return queue.length ? nativeFetchMessages() : undefined;
  }

  function nativeFetchMessages() {
    if (!queue.length) return '';
    const text = jsonText(queue);
    queue.length = 0;
    return text;
  }

  function nativeEvalAndFetch(fn) {
    try {
      fn();
    } catch (error) {
      report(error);
    }
    return nativeFetchMessages();
  }

  function setMode(next) {
    if (next !== 'message' && next !== 'queue') throw new TypeError('bridge mode must be "message" or "queue"');
    mode = next;
    const handler = nativeHandler();
    if (mode === 'message' && handler) {
      while (queue.length) handler.postMessage(jsonText(queue.shift()));
    }
  }

  Object.defineProperty(exec, 'dispatch', { value: dispatch });
  exec.nativeCallback = nativeCallback;
  exec.nativeFetchMessages = nativeFetchMessages;
  exec.nativeEvalAndFetch = nativeEvalAndFetch;
  exec.setMode = setMode;
  exec.mode = () => mode;
  exec.removeCallback = (callbackId) => callbacks.delete(callbackId);
  exec.hasCallback = (callbackId) => callbacks.has(callbackId);

  const modules = {
    'tavolin/exec': exec,
    'tavolin/base64': { fromArrayBuffer, toArrayBuffer },
  };

  function require(name) {
    if (!Object.prototype.hasOwnProperty.call(modules, name)) throw new Error('tavolin: module "' + name + '" not found');
    return modules[name];
  }

  // ---- document events ---------------------------------------------------------------

  const listenerCounts = new Map();
  let deviceReady = false;
  const addListener = document.addEventListener.bind(document);
  const removeListener = document.removeEventListener.bind(document);

  function invokeListener(listener, event) {
    try {
      if (typeof listener === 'function') listener.call(document, event);
      else if (listener && typeof listener.handleEvent === 'function') listener.handleEvent(event);
    } catch (error) {
      report(error);
    }
  }

  // "deviceready" is sticky: a listener added after it fired still runs, as the host's
  // open-URL script relies on.
  document.addEventListener = function (type, listener, options) {
    listenerCounts.set(type, (listenerCounts.get(type) || 0) + 1);
    if (type === 'deviceready' && deviceReady) {
      setTimeout(() => invokeListener(listener, makeEvent('deviceready')), 0);
      return;
    }
    addListener(type, listener, options);
  };
  document.removeEventListener = function (type, listener, options) {
    const count = listenerCounts.get(type) || 0;
    if (count > 0) listenerCounts.set(type, count - 1);
    removeListener(type, listener, options);
  };

  function makeEvent(name, data) {
    const event = new global.CustomEvent(name, { bubbles: false, cancelable: false, detail: data });
    if (data && typeof data === 'object') {
      for (const key of Object.keys(data)) {
        if (!(key in event)) event[key] = data[key];
      }
    }
    return event;
  }

  // With checkHandlers, nothing is dispatched when the page listens for no such event (the
  // host fires "pause" on its way to the background, where idle work is unwelcome).
  function fireDocumentEvent(name, data, checkHandlers) {
    if (checkHandlers && !listenerCounts.get(name)) return false;
    document.dispatchEvent(makeEvent(name, data === null ? undefined : data));
    return true;
  }

  // ---- service helpers ---------------------------------------------------------------

  const detailText = (detail) => (typeof detail === 'string' ? detail
    : detail && typeof detail.message === 'string' && detail.message ? detail.message
      : JSON.stringify(detail === undefined ? null : detail));

  class BridgeError extends Error {
    constructor(service, action, detail) {
      super(service + '.' + action + ': ' + detailText(detail));
      this.name = 'BridgeError';
      this.service = service;
      this.action = action;
      this.detail = detail;
      if (detail && typeof detail === 'object' && 'code' in detail) this.code = detail.code;
    }
  }

  function call(service, action, args) {
    return new Promise((resolve, reject) => {
      exec(resolve, (detail) => reject(new BridgeError(service, action, detail)), service, action, args || []);
    });
  }

  // For actions that never answer: nothing waits for the host.
  function send(service, action, args) {
    exec(null, null, service, action, args || []);
    return Promise.resolve();
  }

  function listeners() {
    const set = new Set();
    return {
      add(fn) {
        set.add(fn);
        return () => set.delete(fn);
      },
      size: () => set.size,
      emit(value) {
        for (const fn of Array.from(set)) {
          try {
            fn(value);
          } catch (error) {
            report(error);
          }
        }
      },
    };
  }

  const orNull = (value) => (value === undefined ? null : value);

  // For actions whose later answers the host sends to the newest call only (the rating
  // prompt's progress). Each call keeps its callback until its own first answer, which
  // the host always sends, so a newer call never leaves an older one pending; once superseded
  // and answered, the older callback is released.
  function newestCall(service, action) {
    let newest = null;
    return (args, onFirst, onLater, onError) => {
      if (newest) {
        newest.superseded = true;
        if (newest.answered) exec.removeCallback(newest.id);
      }
      const entry = { id: null, answered: false, superseded: false };
      entry.id = exec((message) => {
        if (entry.answered) {
          onLater(message);
          return;
        }
        entry.answered = true;
        if (entry.superseded) exec.removeCallback(entry.id);
        onFirst(message);
      }, (detail) => {
        entry.answered = true;
        onError(new BridgeError(service, action, detail));
      }, service, action, args);
      newest = entry;
    };
  }

  // ---- services ------------------------------------------------------------------------

  const webview = {
    allowsBackForwardNavigationGestures: (on) => send('TVLWebViewEngine', 'allowsBackForwardNavigationGestures', [on ? 1 : 0]),
  };

  const device = {
    getInfo: () => call('Device', 'getDeviceInfo'),
  };

  // The host sends every later change to the latest getConnectionInfo caller, so one
  // subscription is kept and fanned out to the page's listeners. Callers that come while its
  // first answer is awaited wait for that answer instead of replacing it.
  const networkChanges = listeners();
  const networkWaiting = [];
  let networkCall = null;

  function onNetworkType(call, type) {
    call.answered = true;
    const previous = network.type;
    network.type = type;
    for (const waiter of networkWaiting.splice(0)) waiter.resolve(type);
    if (previous !== null && previous !== type) {
      networkChanges.emit(type);
      if ((previous === 'none') !== (type === 'none')) fireDocumentEvent(type === 'none' ? 'offline' : 'online');
    }
  }

  function onNetworkFailure(call, detail) {
    exec.removeCallback(call.id);
    if (networkCall === call) networkCall = null;
    const error = new BridgeError('NetworkStatus', 'getConnectionInfo', detail);
    for (const waiter of networkWaiting.splice(0)) waiter.reject(error);
  }

  const network = {
    Connection: { UNKNOWN: 'unknown', NONE: 'none', WIFI: 'wifi', CELL_2G: '2g', CELL_3G: '3g', CELL_4G: '4g', CELL: 'cellular' },
    type: null,
    getInfo() {
      return new Promise((resolve, reject) => {
        networkWaiting.push({ resolve, reject });
        if (networkCall && !networkCall.answered) return;
        if (networkCall) exec.removeCallback(networkCall.id);
        const call = { id: null, answered: false };
        call.id = listen((type) => onNetworkType(call, type), (detail) => onNetworkFailure(call, detail),
          'NetworkStatus', 'getConnectionInfo', []);
        networkCall = call;
      });
    },
    onChange(fn) {
      if (!networkCall) network.getInfo().catch(report);
      return networkChanges.add(fn);
    },
  };

  function toPosition(record) {
    return {
      coords: {
        latitude: record.latitude,
        longitude: record.longitude,
        altitude: record.altitude,
        accuracy: record.accuracy,
        altitudeAccuracy: record.altitudeAccuracy,
        heading: record.heading,
        speed: record.velocity,
      },
      timestamp: record.timestamp,
    };
  }

  const PositionError = { PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3 };

  // A BridgeError whose code is always one of the position-error codes.
  function positionError(action, detail) {
    const error = new BridgeError('Geolocation', action, detail);
    if (typeof error.code !== 'number') error.code = PositionError.POSITION_UNAVAILABLE;
    return error;
  }

  // What navigator.geolocation hands its error callbacks, for the compat layer.
  function toPositionError(error) {
    const detail = error.detail;
    const message = detail && typeof detail === 'object' ? detail.message || '' : String(detail);
    return Object.assign({ code: error.code, message }, PositionError);
  }

  let watchSerial = 0;
  const geolocation = {
    PositionError,
    getCurrentPosition(options) {
      const opts = options || {};
      return new Promise((resolve, reject) => {
        let timer = null;
        const id = exec((record) => {
          clearTimeout(timer);
          resolve(toPosition(record));
        }, (detail) => {
          clearTimeout(timer);
          reject(positionError('getLocation', detail));
        }, 'Geolocation', 'getLocation', [!!opts.enableHighAccuracy]);
        if (typeof opts.timeout === 'number' && opts.timeout >= 0 && opts.timeout !== Infinity) {
          timer = setTimeout(() => {
            exec.removeCallback(id);
            reject(positionError('getLocation', { code: PositionError.TIMEOUT, message: 'Position request timed out.' }));
          }, opts.timeout);
        }
      });
    },
    watchPosition(onPosition, onError, options) {
      const opts = options || {};
      watchSerial += 1;
      const watchId = 'watch' + Date.now().toString(36) + watchSerial;
      const callbackId = listen((record) => onPosition && onPosition(toPosition(record)),
        (detail) => onError && onError(positionError('addWatch', detail)), 'Geolocation', 'addWatch', [watchId, !!opts.enableHighAccuracy]);
      geolocation.watches.set(watchId, callbackId);
      return watchId;
    },
    clearWatch(watchId) {
      const callbackId = geolocation.watches.get(watchId);
      if (callbackId === undefined) return;
      geolocation.watches.delete(watchId);
      exec.removeCallback(callbackId);
      send('Geolocation', 'clearWatch', [watchId]);
    },
    stop: () => send('Geolocation', 'stopLocation'),
    watches: new Map(),
  };
  // The shape of navigator.geolocation, for code written against it.
  geolocation.compat = {
    getCurrentPosition(success, error, options) {
      geolocation.getCurrentPosition(options).then(success, (e) => error && error(toPositionError(e)));
    },
    watchPosition: (success, error, options) => geolocation.watchPosition(success, error && ((e) => error(toPositionError(e))), options),
    clearWatch: (id) => geolocation.clearWatch(id),
  };

  const statusBarVisibility = listeners();
  const statusBarTaps = listeners();
  let statusBarReady = null;
  const statusBar = {
    isVisible: null,
    // Registers for visibility and tap events; the host applies the overlay preference at this
    // moment, so the module calls it once at start-up. Resolves with the first visibility.
    ready() {
      if (statusBarReady) return statusBarReady;
      statusBarReady = new Promise((resolve, reject) => {
        let first = true;
        listen((message) => {
          if (message && typeof message === 'object' && message.type === 'tap') {
            statusBarTaps.emit(message);
            return;
          }
          statusBar.isVisible = !!message;
          if (first) {
            first = false;
            resolve(statusBar.isVisible);
          }
          statusBarVisibility.emit(statusBar.isVisible);
        }, (detail) => reject(new BridgeError('StatusBar', '_ready', detail)), 'StatusBar', '_ready', []);
      });
      return statusBarReady;
    },
    onVisibilityChange: (fn) => statusBarVisibility.add(fn),
    onTap: (fn) => statusBarTaps.add(fn),
    overlaysWebView: (on) => send('StatusBar', 'overlaysWebView', [!!on]),
    styleDefault: () => send('StatusBar', 'styleDefault'),
    styleLightContent: () => send('StatusBar', 'styleLightContent'),
    backgroundColorByName: (name) => send('StatusBar', 'backgroundColorByName', [name]),
    backgroundColorByHexString: (hex) => send('StatusBar', 'backgroundColorByHexString', [hex]),
    hide: () => send('StatusBar', 'hide'),
    show: () => send('StatusBar', 'show'),
  };

  const ratingCall = newestCall('LaunchReview', 'rating');
  const review = {
    // Resolves with "requested"; onStatus receives it, then "shown" and "dismissed" when the
    // prompt appears.
    rating(onStatus) {
      const tell = (status) => {
        try {
          if (onStatus) onStatus(status);
        } catch (error) {
          report(error);
        }
      };
      return new Promise((resolve, reject) => {
        ratingCall([], (status) => {
          resolve(status);
          tell(status);
        }, tell, reject);
      });
    },
    launch: (appStoreId) => call('LaunchReview', 'launch', [orNull(appStoreId)]),
  };

  // ---- database ------------------------------------------------------------------------

  function toStatement(item) {
    if (typeof item === 'string') return { sql: item, params: [] };
    if (Array.isArray(item)) return { sql: item[0], params: item[1] || [] };
    return { sql: item.sql, params: item.params || [] };
  }

  function statementError(entry) {
    return new BridgeError('SQLitePlugin', 'backgroundExecuteSqlBatch', entry.error);
  }

  // Inside a list the host sees no ArrayBuffer, only JSON, which would bind a buffer as "{}".
  function checkParams({ params }) {
    if (!Array.isArray(params)) return;
    const index = params.findIndex(isBinary);
    if (index >= 0) {
      throw new TypeError('SQL parameter ' + (index + 1) + ' is binary: pass it as base64 text '
        + "(tavolin.require('tavolin/base64').fromArrayBuffer) and write BLOBFROMBASE64(?) in the SQL");
    }
  }

  // A statement without "sql" runs the SQL of the one before it, which shortens a batch of
  // the same statement with different parameters to half its text. One whose SQL JSON leaves
  // out (none, a function) sends null, which fails as it would have.
  function withoutRepeatedSql(executes) {
    const shorter = new Array(executes.length);
    for (let i = 0; i < executes.length; i++) {
      const statement = executes[i];
      const { sql, params } = statement;
      const repeats = i > 0 && typeof sql === 'string' && sql === executes[i - 1].sql;
      const unwritten = sql === undefined || typeof sql === 'function' || typeof sql === 'symbol';
      shorter[i] = repeats ? { params } : unwritten ? { sql: null, params } : statement;
    }
    return shorter;
  }

  // A long batch between a BEGIN and a COMMIT goes to the host in parts, which it runs in order
  // as they come, so that it runs one part while the page writes the next. Only one whose
  // values JSON always writes, and with no other statement that could end the transaction: the
  // page must be able to send every part, or undo the ones sent with a ROLLBACK. A part holds
  // about PART_UNITS of text, so that it goes as a large message, which costs less to carry.
  const PART_UNITS = 128 * 1024;
  const beginsTransaction = /^\s*BEGIN(\s+(DEFERRED|IMMEDIATE|EXCLUSIVE))?(\s+TRANSACTION)?\s*;?\s*$/i;
  const endsTransaction = /^\s*(COMMIT|END)(\s+TRANSACTION)?\s*;?\s*$/i;
  const transactionControl = /\b(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\b/i;
  const batchPrefix = Math.floor(Math.random() * 1e9) + '.';
  let batchSerial = 0;

  // About the length of the parameters' JSON text; nothing for a value JSON may not write.
  function paramsUnits(params) {
    if (!Array.isArray(params)) return null;
    let units = 2;
    for (let i = 0; i < params.length; i++) {
      const value = params[i];
      if (typeof value === 'string') units += value.length + 3;
      else if (value === null || typeof value === 'number' || typeof value === 'boolean') units += 8;
      else return null;
    }
    return units;
  }

  function transactionParts(executes) {
    const last = executes.length - 1;
    if (last < 2 || !beginsTransaction.test(executes[0].sql) || !endsTransaction.test(executes[last].sql)) return null;
    const parts = [];
    let start = 0;
    let units = 0;
    let checkedSql;
    for (let i = 1; i < last; i++) {
      const { sql, params } = executes[i];
      if (sql !== checkedSql) {
        if (typeof sql !== 'string' || transactionControl.test(sql)) return null;
        checkedSql = sql;
        units += sql.length;
      }
      const paramUnits = paramsUnits(params);
      if (paramUnits === null) return null;
      units += paramUnits + 12;
      if (units >= PART_UNITS) {
        parts.push(executes.slice(start, i + 1));
        start = i + 1;
        units = 0;
      }
    }
    if (!parts.length) return null;
    parts.push(executes.slice(start));
    return parts;
  }

  // The host sends a long row set in parts ahead of the batch answer, each {statement, rows},
  // so that the page parses one part while the host reads the next. The statement's entry holds
  // the rows read after its last part, or is an error, and then its parts are dropped.
  // The entry of a statement without rows may come as two numbers in the list, rowsAffected
  // and insertId or null, which are shorter to write, carry and parse than the entry.
  function fullEntries(message) {
    const entries = [];
    for (let i = 0; i < message.length; i++) {
      const rowsAffected = message[i];
      if (typeof rowsAffected !== 'number') {
        entries.push(rowsAffected);
        continue;
      }
      const insertId = message[++i];
      const result = insertId === null ? { rows: [], rowsAffected } : { rows: [], rowsAffected, insertId };
      entries.push({ result, type: 'success' });
    }
    return entries;
  }

  function partedAnswer(resolve) {
    const parts = new Map();
    return (message) => {
      if (!Array.isArray(message)) {
        if (!parts.has(message.statement)) parts.set(message.statement, []);
        parts.get(message.statement).push(message.rows);
        return;
      }
      const entries = fullEntries(message);
      parts.forEach((lists, index) => {
        const entry = entries[index];
        if (entry && entry.type === 'success') entry.result.rows = [].concat(...lists, entry.result.rows);
      });
      resolve(entries);
    };
  }

  // Statements of a transaction go to the host in batches, one batch at a time, the first
  // behind a BEGIN. The transaction stays open while the promise that fn returns is pending
  // and while answered statements lead to further ones (a statement's then-callback may add
  // the next); then it commits, or rolls back after a failure, and takes no more statements.
  class Transaction {
    constructor(db) {
      this.db = db;
      this.waiting = [];
      this.results = [];
      this.failure = null;
      this.begun = false;
      this.ended = false;
      this.scheduled = false;
      this.sending = Promise.resolve();
    }

    executeSql(sql, params) {
      if (this.ended) throw new Error('tavolin: the transaction has ended; "' + sql + '" was not run');
      const statement = { sql, params: params || [] };
      const result = new Promise((resolve, reject) => {
        try {
          checkParams(statement);
          this.waiting.push({ statement, resolve, reject });
        } catch (error) {
          this.fail(error);
          reject(error);
        }
      });
      // The transaction's own promise reports the failure; a page need not await each statement.
      result.catch(() => {});
      this.results.push(result);
      this.schedule();
      return result;
    }

    fail(error) {
      if (!this.failure) this.failure = error;
    }

    schedule() {
      if (this.scheduled) return;
      this.scheduled = true;
      this.sending = this.sending.then(() => {
        this.scheduled = false;
        return this.sendWaiting();
      });
    }

    sendWaiting() {
      const items = this.waiting.splice(0);
      if (!items.length) return undefined;
      if (this.failure) {
        for (const item of items) item.reject(this.failure);
        return undefined;
      }
      const executes = items.map((item) => item.statement);
      const begin = !this.begun;
      this.begun = true;
      return this.db.send(begin ? [{ sql: 'BEGIN', params: [] }].concat(executes) : executes).then((entries) => {
        if (begin && entries[0].type === 'error') this.fail(statementError(entries[0]));
        entries.slice(begin ? 1 : 0).forEach((entry, k) => {
          if (entry.type === 'error') {
            this.fail(statementError(entry));
            items[k].reject(statementError(entry));
          } else {
            items[k].resolve(entry.result);
          }
        });
      }, (error) => {
        this.fail(error);
        for (const item of items) item.reject(error);
      });
    }

    // Resolves once no batch is in flight and a turn of the event loop has added no statement.
    async settle() {
      for (;;) {
        await this.sending;
        await new Promise((resolve) => setTimeout(resolve, 0));
        if (!this.scheduled && !this.waiting.length) return;
      }
    }

    async run(fn) {
      try {
        await fn({ executeSql: (sql, params) => this.executeSql(sql, params) });
      } catch (error) {
        this.fail(error);
      }
      await this.settle();
      this.ended = true;
      if (this.begun) await this.end();
      if (this.failure) throw this.failure;
      return Promise.all(this.results);
    }

    async end() {
      const rollback = () => this.db.send([{ sql: 'ROLLBACK', params: [] }]);
      if (this.failure) {
        await rollback();
        return;
      }
      const [commit] = await this.db.send([{ sql: 'COMMIT', params: [] }]);
      if (commit.type !== 'error') return;
      // A COMMIT that fails (a busy database) leaves the transaction open on the connection.
      this.fail(statementError(commit));
      await rollback();
    }
  }

  // A database object sends its next batch only once the previous one has answered, so that
  // statements keep the page's order on any host: one that does not say it reads parts may run
  // batches sent together at the same time.
  class Database {
    constructor(name) {
      this.name = name;
      this.pending = 0;
      this.tail = Promise.resolve();
    }

    // Runs at once when nothing is in flight, so commands keep the order the page wrote them.
    enqueue(run) {
      const result = this.pending ? this.tail.then(run, run) : run();
      this.pending += 1;
      const settle = () => { this.pending -= 1; };
      this.tail = result.then(settle, settle);
      return result;
    }

    send(executes) {
      const parts = global.TVL_SQL_PARTS === true ? transactionParts(executes) : null;
      return parts ? this.sendParts(parts) : this.sendPart(executes);
    }

    sendPart(executes, part) {
      const options = { dbargs: { dbname: this.name }, executes, inParts: true, rowlessAsNumbers: true };
      if (global.TVL_SQL_REPEATS === true) {
        options.executes = withoutRepeatedSql(executes);
        options.sqlRepeats = true;
      }
      if (part) options.part = part;
      const args = [options];
      return new Promise((resolve, reject) => {
        exec(partedAnswer(resolve), (detail) => reject(new BridgeError('SQLitePlugin', 'backgroundExecuteSqlBatch', detail)),
          'SQLitePlugin', 'backgroundExecuteSqlBatch', args);
      });
    }

    // The host takes a part only after the one before it, so a part the bridge refused leaves
    // the later ones unrun too; what the first ones did is rolled back, as if none had run.
    sendParts(parts) {
      batchSerial += 1;
      const batch = batchPrefix + batchSerial;
      const sent = parts.map((part, index) => this.sendPart(part, { batch, index }));
      return Promise.allSettled(sent).then((settled) => {
        const refused = settled.find((outcome) => outcome.status === 'rejected');
        if (!refused) return [].concat(...settled.map((outcome) => outcome.value));
        const [first] = settled;
        const begun = first.status === 'fulfilled' && (first.value[0] || {}).type === 'success';
        const undone = begun ? this.sendPart([{ sql: 'ROLLBACK', params: [] }]) : Promise.resolve();
        const fail = () => { throw refused.reason; };
        return undone.then(fail, fail);
      });
    }

    runBatch(statements) {
      try {
        statements.forEach(checkParams);
      } catch (error) {
        return Promise.reject(error);
      }
      return this.enqueue(() => this.send(statements));
    }

    // Answers the raw entries: [{type: "success"|"error", result, error?}].
    sqlBatch(list) {
      return this.runBatch(list.map(toStatement));
    }

    executeSql(sql, params) {
      return this.runBatch([{ sql, params: params || [] }]).then(([entry]) => {
        if (entry.type === 'error') throw statementError(entry);
        return entry.result;
      });
    }

    // fn(tx) runs statements with tx.executeSql(sql, params), each answering its own result;
    // they run between BEGIN and COMMIT, or are rolled back when one fails or fn fails.
    // Resolves with the statement results in the order they were issued.
    transaction(fn) {
      return this.enqueue(() => new Transaction(this).run(fn));
    }

    close() {
      return this.enqueue(() => call('SQLitePlugin', 'close', [{ path: this.name }])).then((answer) => {
        forgetOpened(this.name);
        return answer;
      });
    }
  }

  // The host keeps a database open across reloads of the page and answers a second open of
  // its name with "database already open". The names this page opened, and through session
  // storage those that earlier pages of this tab opened, tell such an answer apart from a
  // clash with another location.
  const ALREADY_OPEN = 'INTERNAL PLUGIN ERROR: database already open';
  const OPENED_KEY = 'tavolin.sqlite.opened';
  const openedHere = new Map();

  function openedEarlier() {
    try {
      const entries = JSON.parse(global.sessionStorage.getItem(OPENED_KEY));
      return new Map(Array.isArray(entries) ? entries : []);
    } catch (error) {
      return new Map();  // no session storage here, or not ours
    }
  }

  function storeOpened(change) {
    const opened = openedEarlier();
    change(opened);
    try {
      global.sessionStorage.setItem(OPENED_KEY, JSON.stringify(Array.from(opened)));
    } catch (error) {
      // Without session storage a later page cannot take the connection over.
    }
  }

  function rememberOpened(name, location, db) {
    openedHere.set(name, { location, db });
    storeOpened((opened) => opened.set(name, location));
    return db;
  }

  function forgetOpened(name) {
    openedHere.delete(name);
    storeOpened((opened) => opened.delete(name));
  }

  function takeOver(name, location, error) {
    if (error.detail !== ALREADY_OPEN) throw error;
    const here = openedHere.get(name);
    if (here) {
      if (here.location === location) return here.db;
      throw error;
    }
    if (openedEarlier().get(name) !== location) throw error;
    const db = new Database(name);
    // The page that opened it may have gone in the middle of a transaction; with none open,
    // the ROLLBACK only answers an error entry.
    db.sqlBatch(['ROLLBACK']).catch(report);
    return rememberOpened(name, location, db);
  }

  const sqlite = {
    Database,
    // A name that this tab's pages opened in the same location and did not close answers
    // with its open connection.
    open(options) {
      const opts = typeof options === 'string' ? { name: options } : options || {};
      const location = opts.location || 'docs';
      const args = { name: opts.name, dblocation: location };
      if ('createFromResource' in opts) args.createFromResource = opts.createFromResource;
      return call('SQLitePlugin', 'open', [args]).then(
        () => rememberOpened(opts.name, location, new Database(opts.name)),
        (error) => takeOver(opts.name, location, error));
    },
    deleteDatabase(options) {
      const opts = typeof options === 'string' ? { name: options } : options || {};
      return call('SQLitePlugin', 'delete', [{ path: opts.name, dblocation: opts.location || 'docs' }]).then((answer) => {
        forgetOpened(opts.name);
        return answer;
      });
    },
    echo: (value) => call('SQLitePlugin', 'echoStringValue', [{ value }]),
  };

  // ---- interaction ---------------------------------------------------------------------

  const dialogs = {
    alert: (message, title, button) => call('Notification', 'alert', [message, title || 'Alert', button || 'OK']),
    confirm: (message, title, buttons) => call('Notification', 'confirm', [message, title || 'Confirm', buttons || ['OK', 'Cancel']]),
    prompt: (message, title, buttons, defaultText) =>
      call('Notification', 'prompt', [message, title || 'Prompt', buttons || ['OK', 'Cancel'], defaultText === undefined ? '' : defaultText]),
    beep: (times) => send('Notification', 'beep', [times === undefined ? 1 : times]),
  };

  // Each bubble's one event goes to its own show, a replaced bubble's "hide" included; the
  // callback goes with that event.
  const toast = {
    // Resolves once the bubble is up; onEvent gets {message, event: "touch"|"hide", data}.
    show(options, onEvent) {
      return new Promise((resolve, reject) => {
        let shown = false;
        exec((message) => {
          if (!shown) {
            shown = true;
            resolve();
          } else if (onEvent) {
            onEvent(message);
          }
        }, (detail) => reject(new BridgeError('Toast', 'show', detail)), 'Toast', 'show', [options]);
      });
    },
    hide: () => call('Toast', 'hide'),
  };

  // ---- sharing ---------------------------------------------------------------------------

  // "not available" is an answer to an availability question, not a failure.
  function availability(action, args) {
    return call('SocialSharing', action, args).then(() => true, (error) => {
      if (error.detail === 'not available') return false;
      throw error;
    });
  }

  // The host answers once per image, without keeping the callback, and sends every answer to
  // the latest photo-album command. Each file goes alone, after the previous one has
  // answered, so every answer belongs to its file.
  let photoAlbumQueue = Promise.resolve();

  function saveToPhotoAlbum(files) {
    const save = () => (Array.isArray(files) && files.length ? saveEach(files) : call('SocialSharing', 'saveToPhotoAlbum', [files]));
    const result = photoAlbumQueue.then(save);
    photoAlbumQueue = result.catch(() => {});
    return result.then(() => undefined);
  }

  async function saveEach(files) {
    const failures = [];
    for (const [index, file] of files.entries()) {
      try {
        await call('SocialSharing', 'saveToPhotoAlbum', [[file]]);
      } catch (error) {
        failures.push({ index, file, detail: error.detail });
      }
    }
    if (failures.length) throw photoAlbumError(failures, files.length);
  }

  function photoAlbumError(failures, count) {
    const error = new BridgeError('SocialSharing', 'saveToPhotoAlbum', failures[0].detail);
    const name = (file) => (typeof file === 'string' && file.length > 60 ? file.slice(0, 57) + '...' : String(file));
    error.message = 'SocialSharing.saveToPhotoAlbum: ' + failures.length + ' of ' + count + ' images not saved: '
      + failures.map((f) => 'image ' + (f.index + 1) + ' (' + name(f.file) + '): ' + detailText(f.detail)).join('; ');
    error.failures = failures;
    return error;
  }

  const sharing = {
    available: () => call('SocialSharing', 'available').then((flag) => flag === 1),
    share: (message, subject, files, url) =>
      call('SocialSharing', 'share', [orNull(message), orNull(subject), orNull(files), orNull(url), null]),
    shareWithOptions: (options) => call('SocialSharing', 'shareWithOptions', [options || {}]),
    canShareVia: (via) => availability('canShareVia', [null, null, null, null, via]),
    canShareViaEmail: () => availability('canShareViaEmail'),
    shareVia: (via, message, subject, files, url) =>
      call('SocialSharing', 'shareVia', [orNull(message), orNull(subject), orNull(files), orNull(url), via]),
    shareViaTwitter: (message, files, url) => call('SocialSharing', 'shareViaTwitter', [orNull(message), null, orNull(files), orNull(url)]),
    shareViaFacebook: (message, files, url) => call('SocialSharing', 'shareViaFacebook', [orNull(message), null, orNull(files), orNull(url)]),
    shareViaFacebookWithPasteMessageHint: (message, files, url, hint) =>
      call('SocialSharing', 'shareViaFacebookWithPasteMessageHint', [orNull(message), null, orNull(files), orNull(url), orNull(hint)]),
    shareViaEmail: (mail) => {
      const m = mail || {};
      return call('SocialSharing', 'shareViaEmail',
        [orNull(m.message), orNull(m.subject), orNull(m.to), orNull(m.cc), orNull(m.bcc), orNull(m.files)]);
    },
    shareViaSMS: (options, phoneNumbers) => {
      const o = typeof options === 'string' ? { message: options } : options || {};
      return call('SocialSharing', 'shareViaSMS', [{ message: orNull(o.message), subject: orNull(o.subject), image: orNull(o.image) }, orNull(phoneNumbers)]);
    },
    shareViaInstagram: (caption, files) => call('SocialSharing', 'shareViaInstagram', [orNull(caption), null, orNull(files)]),
    shareViaWhatsApp: (message, files, url, receiver) => {
      const r = receiver || {};
      return call('SocialSharing', 'shareViaWhatsApp', [orNull(message), null, orNull(files), orNull(url), orNull(r.abid), orNull(r.phone)]);
    },
    saveToPhotoAlbum,
    setIPadPopupCoordinates: (coordinates) => send('SocialSharing', 'setIPadPopupCoordinates', [coordinates]),
  };

  // ---- links, launch screen, logging -----------------------------------------------------

  // The host keeps one subscriber per event name: one host subscription per name is fanned
  // out to the page's listeners.
  const linkSubscriptions = new Map();

  function subscribeHost(name) {
    const set = listeners();
    const subscription = { listeners: set, callbackId: listen((event) => set.emit(event), null, 'UniversalLinks', 'jsSubscribeForEvent', [name]) };
    linkSubscriptions.set(name, subscription);
    return subscription;
  }

  const universalLinks = {
    DEFAULT_EVENT: 'didLaunchAppFromLink',
    // fn receives {event, data: {url, host, path, scheme, hash, params}}; a link that opened the
    // app before the first subscription arrives right after it. Returns the unsubscribe function.
    subscribe(eventName, fn) {
      const name = eventName || universalLinks.DEFAULT_EVENT;
      const subscription = linkSubscriptions.get(name) || subscribeHost(name);
      const remove = subscription.listeners.add(fn);
      return () => {
        remove();
        if (!subscription.listeners.size() && linkSubscriptions.get(name) === subscription) universalLinks.unsubscribe(name);
      };
    },
    // Drops every listener of the event.
    unsubscribe(eventName) {
      const name = eventName || universalLinks.DEFAULT_EVENT;
      const subscription = linkSubscriptions.get(name);
      if (subscription) exec.removeCallback(subscription.callbackId);
      linkSubscriptions.delete(name);
      send('UniversalLinks', 'jsUnsubscribeFromEvent', [name]);
    },
  };

  // The host hands opened URLs to a global handleOpenURL after "deviceready", once. The
  // module installs it at load, so a URL that comes before any subscriber waits for the first
  // one (and for those that subscribe in the same turn).
  const openedURLs = listeners();
  const unclaimedURLs = [];
  const openURL = {
    subscribe(fn) {
      if (global.handleOpenURL !== openURL.dispatch) {
        const previous = typeof global.handleOpenURL === 'function' ? global.handleOpenURL : null;
        if (previous) openedURLs.add(previous);
        global.handleOpenURL = openURL.dispatch;
      }
      const remove = openedURLs.add(fn);
      if (unclaimedURLs.length) {
        const waiting = unclaimedURLs.splice(0);
        setTimeout(() => waiting.forEach(openURL.dispatch), 0);
      }
      return remove;
    },
    dispatch(url) {
      if (openedURLs.size()) openedURLs.emit(url);
      else unclaimedURLs.push(url);
    },
  };
  if (typeof global.handleOpenURL !== 'function') global.handleOpenURL = openURL.dispatch;

  const launchScreen = {
    show: () => send('LaunchScreen', 'show'),
    hide: () => send('LaunchScreen', 'hide'),
  };

  // Logging never throws: what JSON cannot write (cycles, BigInt, undefined, functions) is
  // written as String() gives it, and what not even that can read (a revoked proxy) by its type.
  function text(value) {
    if (typeof value === 'string') return value;
    try {
      if (value instanceof Error) return errorText(value);
      const json = JSON.stringify(value);
      if (json !== undefined) return json;
    } catch (error) {
      // Falls back to String() below.
    }
    try {
      return String(value);
    } catch (error) {
      // Falls back to the tag, and to the type where even that throws.
    }
    try {
      return Object.prototype.toString.call(value);
    } catch (error) {
      return '[unprintable ' + typeof value + ']';
    }
  }

  // WebKit's stack holds only the frames, V8's starts with the message.
  function errorText(error) {
    const head = String(error);
    const stack = typeof error.stack === 'string' ? error.stack : '';
    if (!stack) return head;
    return stack.startsWith(head) ? stack : head + '\n' + stack;
  }

  const joined = (values) => Array.prototype.map.call(values, text).join(' ');
  let attachedConsole = null;
  const logger = {
    logLevel: (level, message) => send('Console', 'logLevel', [text(level), text(message)]),
    log: (...values) => logger.logLevel('LOG', joined(values)),
    info: (...values) => logger.logLevel('INFO', joined(values)),
    warn: (...values) => logger.logLevel('WARN', joined(values)),
    error: (...values) => logger.logLevel('ERROR', joined(values)),
    // Copies the page's console output to the host's log as well.
    attach() {
      const target = global.console;
      // The host copies the console itself where it sets TVL_CONSOLE_LOGGED.
      if (!target || attachedConsole || global.TVL_CONSOLE_LOGGED) return;
      attachedConsole = {};
      for (const [method, level] of [['log', 'LOG'], ['info', 'INFO'], ['warn', 'WARN'], ['error', 'ERROR'], ['debug', 'DEBUG']]) {
        const original = target[method];
        attachedConsole[method] = original;
        target[method] = function (...values) {
          logger.logLevel(level, joined(values));
          if (original) original.apply(target, values);
        };
      }
    },
  };

  // ---- start-up --------------------------------------------------------------------------

  let resolveReady;
  const readyPromise = new Promise((resolve) => { resolveReady = resolve; });

  // Marked first, so that a listener added by a deviceready handler is replayed.
  function fireDeviceReady() {
    if (deviceReady) return;
    deviceReady = true;
    fireDocumentEvent('deviceready');
    resolveReady();
  }

  const tavolin = {
    version: '0.1.0',
    exec,
    require,
    fireDocumentEvent,
    declareServices,
    ready: () => readyPromise,
    get isReady() { return deviceReady; },
    BridgeError,
    webview,
    device,
    network,
    geolocation,
    statusBar,
    review,
    sqlite,
    dialogs,
    toast,
    sharing,
    universalLinks,
    openURL,
    launchScreen,
    console: logger,
  };
  global.tavolin = tavolin;

  // The top frame registers for the status bar's events; apps that do not map the service have
  // none to register with.
  if (global.top === global && !unmappedService('StatusBar')) statusBar.ready().catch(report);

  // Fired after the page's own scripts had a chance to listen, once the document is parsed.
  if (document.readyState === 'loading') {
    addListener('DOMContentLoaded', () => setTimeout(fireDeviceReady, 0), { once: true });
  } else {
    setTimeout(fireDeviceReady, 0);
  }
})(typeof window !== 'undefined' ? window : globalThis);
