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
 *     echo(value); db.executeSql(sql, params), db.sqlBatch(list), db.transaction(fn),
 *     db.close()                                                     SQLitePlugin
 *   tavolin.dialogs.alert/confirm/prompt(...), beep(times)           Notification
 *   tavolin.toast.show(options, onEvent), hide()                     Toast
 *   tavolin.sharing.available(), share(...), shareWithOptions(o), canShareVia(via),
 *     canShareViaEmail(), shareVia(...), shareViaTwitter/Facebook/Email/SMS/Instagram/
 *     WhatsApp(...), saveToPhotoAlbum(files)                          SocialSharing
 *   tavolin.universalLinks.subscribe(event, fn), unsubscribe(event)  UniversalLinks
 *   tavolin.openURL.subscribe(fn)                                    HandleOpenURL
 *   tavolin.launchScreen.show(), hide()                              LaunchScreen
 *   tavolin.console.log/info/warn/error(text), logLevel(level, text), attach()  Console
 *
 * A failed call rejects with a tavolin.BridgeError: `detail` holds the host's message as it
 * came, `code` its "code" when the message is an error object.
 */
(function (global) {
  'use strict';

  if (global.tavolin && global.tavolin.exec) return;  // loaded twice: keep the first bridge

  const document = global.document;
  const OK = 1;
  const NO_RESULT = 0;

  // ---- base64 and binary values --------------------------------------------------------

  const isArrayBuffer = (value) => Object.prototype.toString.call(value) === '[object ArrayBuffer]';
  const isBinary = (value) => isArrayBuffer(value) || ArrayBuffer.isView(value);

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

  function post(command) {
    const handler = nativeHandler();
    if (mode === 'queue' || !handler) {
      queue.push(command);
      return;
    }
    handler.postMessage(JSON.stringify(command));
  }

  // A persistent callback stays registered whatever keepCallback says, until the page removes
  // it: the host answers a watch's error without keeping the callback, yet the watch goes on.
  function dispatch(success, fail, service, action, args, persistent) {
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
    const text = JSON.stringify(queue);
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
      while (queue.length) handler.postMessage(JSON.stringify(queue.shift()));
    }
  }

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

  class BridgeError extends Error {
    constructor(service, action, detail) {
      const text = typeof detail === 'string' ? detail
        : detail && typeof detail.message === 'string' && detail.message ? detail.message
        : JSON.stringify(detail === undefined ? null : detail);
      super(service + '.' + action + ': ' + text);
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

  // ---- services ------------------------------------------------------------------------

  const webview = {
    allowsBackForwardNavigationGestures: (on) => send('TVLWebViewEngine', 'allowsBackForwardNavigationGestures', [on ? 1 : 0]),
  };

  const device = {
    getInfo: () => call('Device', 'getDeviceInfo'),
  };

  // The host answers only the latest getConnectionInfo caller, so one subscription is kept
  // and fanned out to the page's listeners.
  const networkChanges = listeners();
  let networkCallbackId = null;
  const network = {
    Connection: { UNKNOWN: 'unknown', NONE: 'none', WIFI: 'wifi', CELL_2G: '2g', CELL_3G: '3g', CELL_4G: '4g', CELL: 'cellular' },
    type: null,
    getInfo() {
      return new Promise((resolve, reject) => {
        let first = true;
        if (networkCallbackId) exec.removeCallback(networkCallbackId);
        networkCallbackId = listen((type) => {
          const previous = network.type;
          network.type = type;
          if (first) {
            first = false;
            resolve(type);
          }
          if (previous !== null && previous !== type) {
            networkChanges.emit(type);
            if ((previous === 'none') !== (type === 'none')) fireDocumentEvent(type === 'none' ? 'offline' : 'online');
          }
        }, (detail) => reject(new BridgeError('NetworkStatus', 'getConnectionInfo', detail)), 'NetworkStatus', 'getConnectionInfo', []);
      });
    },
    onChange(fn) {
      if (!networkCallbackId) network.getInfo().catch(report);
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

  function toPositionError(detail) {
    const code = detail && typeof detail === 'object' && typeof detail.code === 'number' ? detail.code : PositionError.POSITION_UNAVAILABLE;
    const message = detail && typeof detail === 'object' ? detail.message || '' : String(detail);
    return Object.assign({ code, message }, PositionError);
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
          reject(toPositionError(detail));
        }, 'Geolocation', 'getLocation', [!!opts.enableHighAccuracy]);
        if (typeof opts.timeout === 'number' && opts.timeout >= 0 && opts.timeout !== Infinity) {
          timer = setTimeout(() => {
            exec.removeCallback(id);
            reject(Object.assign({ code: PositionError.TIMEOUT, message: 'Position request timed out.' }, PositionError));
          }, opts.timeout);
        }
      });
    },
    watchPosition(onPosition, onError, options) {
      const opts = options || {};
      watchSerial += 1;
      const watchId = 'watch' + Date.now().toString(36) + watchSerial;
      const callbackId = listen((record) => onPosition && onPosition(toPosition(record)),
        (detail) => onError && onError(toPositionError(detail)), 'Geolocation', 'addWatch', [watchId, !!opts.enableHighAccuracy]);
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
      geolocation.getCurrentPosition(options).then(success, (e) => error && error(e));
    },
    watchPosition: (success, error, options) => geolocation.watchPosition(success, error, options),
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

  const review = {
    // onStatus receives "requested", then "shown" and "dismissed" when the prompt appears.
    rating(onStatus) {
      return new Promise((resolve, reject) => {
        exec((status) => {
          if (onStatus) onStatus(status);
          if (status === 'requested') resolve(status);
        }, (detail) => reject(new BridgeError('LaunchReview', 'rating', detail)), 'LaunchReview', 'rating', []);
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

  // Batches sent together may run at the same time on the host; a database object sends its
  // next batch only once the previous one has answered, so statements keep the page's order.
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

    runBatch(statements) {
      return this.enqueue(() => call('SQLitePlugin', 'backgroundExecuteSqlBatch', [{ dbargs: { dbname: this.name }, executes: statements }]));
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

    // fn(tx) queues statements with tx.executeSql(sql, params); they run between BEGIN and
    // COMMIT, or are rolled back when one fails. Resolves with the statement results.
    transaction(fn) {
      const statements = [];
      fn({ executeSql: (sql, params) => statements.push({ sql, params: params || [] }) });
      return this.enqueue(() => call('SQLitePlugin', 'backgroundExecuteSqlBatch', [{
        dbargs: { dbname: this.name }, executes: [{ sql: 'BEGIN', params: [] }].concat(statements),
      }]).then((entries) => {
        const failed = entries.find((entry) => entry.type === 'error');
        const finish = failed ? 'ROLLBACK' : 'COMMIT';
        return call('SQLitePlugin', 'backgroundExecuteSqlBatch', [{ dbargs: { dbname: this.name }, executes: [{ sql: finish, params: [] }] }])
          .then(([end]) => {
            if (failed) throw statementError(failed);
            if (end.type === 'error') throw statementError(end);
            return entries.slice(1).map((entry) => entry.result);
          });
      }));
    }

    close() {
      return this.enqueue(() => call('SQLitePlugin', 'close', [{ path: this.name }]));
    }
  }

  const sqlite = {
    Database,
    open(options) {
      const opts = typeof options === 'string' ? { name: options } : options || {};
      const args = { name: opts.name, dblocation: opts.location || 'docs' };
      if ('createFromResource' in opts) args.createFromResource = opts.createFromResource;
      return call('SQLitePlugin', 'open', [args]).then(() => new Database(opts.name));
    },
    deleteDatabase(options) {
      const opts = typeof options === 'string' ? { name: options } : options || {};
      return call('SQLitePlugin', 'delete', [{ path: opts.name, dblocation: opts.location || 'docs' }]);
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

  // The host sends every bubble's event to the latest show, so an older show stops listening.
  let toastCallbackId = null;
  const toast = {
    // Resolves once the bubble is up; onEvent gets {message, event: "touch"|"hide", data}.
    show(options, onEvent) {
      return new Promise((resolve, reject) => {
        if (toastCallbackId) exec.removeCallback(toastCallbackId);
        let shown = false;
        toastCallbackId = exec((message) => {
          if (!shown) {
            shown = true;
            resolve();
            return;
          }
          toastCallbackId = null;
          if (onEvent) onEvent(message);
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
    // The host answers once per saved image without keeping the callback: the first answer counts.
    saveToPhotoAlbum: (files) => call('SocialSharing', 'saveToPhotoAlbum', [files]),
    setIPadPopupCoordinates: (coordinates) => send('SocialSharing', 'setIPadPopupCoordinates', [coordinates]),
  };

  // ---- links, launch screen, logging -----------------------------------------------------

  const linkSubscriptions = new Map();
  const universalLinks = {
    DEFAULT_EVENT: 'didLaunchAppFromLink',
    // fn receives {event, data: {url, host, path, scheme, hash, params}}; a link that opened the
    // app before the subscription arrives right after it.
    subscribe(eventName, fn) {
      const name = eventName || universalLinks.DEFAULT_EVENT;
      universalLinks.unsubscribeLocal(name);
      linkSubscriptions.set(name, listen(fn, null, 'UniversalLinks', 'jsSubscribeForEvent', [name]));
    },
    unsubscribe(eventName) {
      const name = eventName || universalLinks.DEFAULT_EVENT;
      universalLinks.unsubscribeLocal(name);
      send('UniversalLinks', 'jsUnsubscribeFromEvent', [name]);
    },
    unsubscribeLocal(name) {
      const id = linkSubscriptions.get(name);
      if (id !== undefined) exec.removeCallback(id);
      linkSubscriptions.delete(name);
    },
  };

  // The host hands opened URLs to a global handleOpenURL after "deviceready".
  const openedURLs = listeners();
  const openURL = {
    subscribe(fn) {
      if (global.handleOpenURL !== openURL.dispatch) {
        const previous = typeof global.handleOpenURL === 'function' ? global.handleOpenURL : null;
        if (previous) openedURLs.add(previous);
        global.handleOpenURL = openURL.dispatch;
      }
      return openedURLs.add(fn);
    },
    dispatch: (url) => openedURLs.emit(url),
  };

  const launchScreen = {
    show: () => send('LaunchScreen', 'show'),
    hide: () => send('LaunchScreen', 'hide'),
  };

  const text = (value) => (typeof value === 'string' ? value : value instanceof Error ? value.stack || String(value) : JSON.stringify(value));
  const joined = (values) => Array.prototype.map.call(values, text).join(' ');
  let attachedConsole = null;
  const logger = {
    logLevel: (level, message) => send('Console', 'logLevel', [level, String(message)]),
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

  function fireDeviceReady() {
    if (deviceReady) return;
    fireDocumentEvent('deviceready');
    deviceReady = true;
    resolveReady();
  }

  const tavolin = {
    version: '1.0.0',
    exec,
    require,
    fireDocumentEvent,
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

  statusBar.ready().catch(report);

  // Fired after the page's own scripts had a chance to listen, once the document is parsed.
  if (document.readyState === 'loading') {
    addListener('DOMContentLoaded', () => setTimeout(fireDeviceReady, 0), { once: true });
  } else {
    setTimeout(fireDeviceReady, 0);
  }
})(typeof window !== 'undefined' ? window : globalThis);
