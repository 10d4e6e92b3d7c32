// Loads tavolin.js into a fresh context that stands in for a page: a document, timers and a
// fake script-message channel that records every posted command.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '..', 'tavolin.js'), 'utf8');

class FakeDocument extends EventTarget {
  constructor(readyState) {
    super();
    this.readyState = readyState;
  }
}

// Session storage that outlives a page, as a tab's does across reloads.
function memoryStorage() {
  const items = new Map();
  return {
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => items.set(key, String(value)),
    removeItem: (key) => items.delete(key),
  };
}

// `services` plays the host's list of the services config.xml maps (none: no list);
// `sqlRepeats` a host that reads a batch's repeated SQL left out, `sqlParts` one that reads a
// batch sent in parts.
// `top` is the page whose frame holds this one (none: this page is the top frame).
function loadBridge({ withHandler = true, readyState = 'complete', sessionStorage, services, top, sqlRepeats, sqlParts } = {}) {
  const posted = [];
  const errors = [];
  const document = new FakeDocument(readyState);
  const context = {
    document,
    setTimeout,
    clearTimeout,
    btoa,
    atob,
    CustomEvent,
    console: { error: (...values) => errors.push(values), log() {} },
  };
  if (sessionStorage) context.sessionStorage = sessionStorage;
  if (services) context.TVL_SERVICES = services;
  if (sqlRepeats) context.TVL_SQL_REPEATS = true;
  if (sqlParts) context.TVL_SQL_PARTS = true;
  if (withHandler) {
    // Each command travels as its JSON text, which the host decodes; anything else is a fault.
    const postMessage = (body) => {
      if (typeof body !== 'string') throw new TypeError('a command must be posted as JSON text');
      posted.push(JSON.parse(body));
    };
    context.webkit = { messageHandlers: { tavolin: { postMessage } } };
  }
  context.window = context;
  context.top = top ? top.context : context;
  vm.createContext(context);
  vm.runInContext(source, context, { filename: 'tavolin.js' });
  const tavolin = context.tavolin;
  const exec = tavolin.require('tavolin/exec');
  return {
    tavolin,
    exec,
    document,
    posted,
    errors,
    context,
    // Runs a script the way the host evaluates it and answers its value.
    evaluate: (script) => vm.runInContext(script, context),
    // The result script the host evaluates for a plugin result.
    answer(callbackId, status, messageJSON, keep) {
      return vm.runInContext(`tavolin.require('tavolin/exec').nativeCallback('${callbackId}',${status},${messageJSON},${keep ? 1 : 0}, 0)`, context);
    },
    // The command most recently posted for service.action.
    last(service, action) {
      for (let i = posted.length - 1; i >= 0; i--) {
        if (posted[i][1] === service && posted[i][2] === action) return posted[i];
      }
      throw new Error(`no command ${service}.${action} was posted`);
    },
  };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

// Lets the page's timers and promise reactions run until `condition` holds (a few turns at most).
async function until(condition, what = 'the condition') {
  for (let turn = 0; turn < 20; turn++) {
    if (condition()) return;
    await tick();
  }
  throw new Error(`${what} did not come about`);
}

// What became of a promise once the timers due now have run: 'pending', or its outcome.
async function outcome(promise) {
  const later = {};
  const first = await Promise.race([
    promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error })),
    tick().then(tick).then(() => later),
  ]);
  return first === later ? 'pending' : first;
}

// Values made inside the page context have that context's prototypes; comparisons take them
// out as plain data.
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

module.exports = { loadBridge, memoryStorage, tick, until, outcome, plain };
