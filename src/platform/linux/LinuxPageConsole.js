// The page's console lines and its uncaught errors, for the host's log. Runs in the page's own
// world before the page's scripts; each line leaves as an event that the relay, in a world the
// page cannot reach, hands to the host.
(() => {
  'use strict';
  const target = window;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Event = CustomEvent;
  const stringify = JSON.stringify;
  const later = queueMicrotask;

  const send = (level, text) =>
    dispatch.call(target, new Event('tavolin-page-console', { detail: stringify([level, text]) }));

  // An error's place is the first frame of its stack ("name@url:line:column").
  const place = (error) => {
    const frame = String(error.stack || '').split('\n')[0];
    const at = frame.indexOf('@');
    return at >= 0 ? ' (' + frame.slice(at + 1) + ')' : '';
  };

  const describe = (value) => {
    if (typeof value === 'string') return value;
    if (value instanceof Error) return String(value) + place(value);
    if (typeof value === 'function') return '[function ' + (value.name || 'anonymous') + ']';
    if (typeof value === 'bigint') return String(value) + 'n';
    if (value === undefined || typeof value === 'symbol') return String(value);
    try {
      const text = stringify(value);
      return text === undefined ? String(value) : text;
    } catch (_) {
      return String(value);  // cyclic values
    }
  };

  const levels = { log: 'LOG', info: 'INFO', warn: 'WARN', error: 'ERROR', debug: 'DEBUG' };
  for (const method of Object.keys(levels)) {
    const original = console[method];
    console[method] = function (...values) {
      send(levels[method], values.map(describe).join(' '));
      return original.apply(this, values);
    };
  }

  // A page that handles an error or a rejection itself (preventDefault) has nothing reported.
  target.addEventListener('error', (event) => {
    // Elements that fail to load fire errors too; the host reports failed loads itself.
    if (event.target !== target) return;
    const where = event.filename ? ' (' + event.filename + ':' + event.lineno + ':' + event.colno + ')' : '';
    later(() => event.defaultPrevented || send('ERROR', 'Uncaught ' + event.message + where));
  }, true);
  target.addEventListener('unhandledrejection', (event) => {
    later(() => event.defaultPrevented || send('ERROR', 'Unhandled rejection: ' + describe(event.reason)));
  });

  // Pages that copy their console to the host themselves need not: it is copied already.
  target.TVL_CONSOLE_LOGGED = true;
})();
