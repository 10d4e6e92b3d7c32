// Renders the cards and the self-test panel, and starts the self-test when asked to
// (?selftest=1 in the start URL, or the button).
'use strict';

const $ = (selector) => document.querySelector(selector);

function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === 'class') node.className = value;
    else if (key === 'style') node.style.cssText = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function show(value) {
  if (value === undefined) return 'done';
  if (typeof value === 'string') return value;
  if (value instanceof ArrayBuffer) return 'ArrayBuffer of ' + value.byteLength + ' bytes';
  return JSON.stringify(value, null, 2);
}

function describeError(error) {
  if (error && error.name === 'BridgeError') return 'Error from ' + error.service + '.' + error.action + ':\n' + show(error.detail);
  if (error && typeof error === 'object' && 'code' in error) return 'Error ' + error.code + (error.message ? ': ' + error.message : '');
  return String(error && error.message || error);
}

function renderCard(definition) {
  const output = element('pre', { class: 'output' }, 'No answer yet.');
  const card = {
    print(value) {
      output.className = 'output ok';
      output.textContent = show(value);
    },
    fail(error) {
      output.className = 'output error';
      output.textContent = describeError(error);
    },
    inputValue: () => (input ? input.value : ''),
  };
  let input = null;
  const actions = element('div', { class: 'actions' });
  for (const action of definition.actions) {
    const button = element('button', { class: 'button' + (action.primary ? ' button-primary' : ''), type: 'button' }, action.label);
    button.addEventListener('click', async () => {
      output.className = 'output';
      output.textContent = action.label + '…';
      try {
        card.print(await action.run(card));
      } catch (error) {
        card.fail(error);
      }
    });
    actions.append(button);
  }
  const node = element('article', { class: 'card', id: 'card-' + definition.id },
    element('div', { class: 'card-head' },
      element('div', { class: 'badge', style: 'background:' + definition.color }, definition.mark),
      element('div', {}, element('h2', {}, definition.title), element('div', { class: 'service' }, definition.service))),
    element('p', {}, definition.text));
  if (definition.input) {
    input = element('input', { type: 'text', placeholder: definition.input.placeholder });
    input.value = definition.input.value;
    node.append(element('div', { class: 'field' }, input));
  }
  node.append(actions, output);
  if (definition.setup) definition.setup(card);
  return node;
}

const selfTestView = {
  rows: [],
  start(names) {
    $('#self-test').hidden = false;
    $('#run-self-test').disabled = true;
    const list = $('#self-test-list');
    list.textContent = '';
    this.rows = names.map((name) => {
      const chip = element('span', { class: 'chip chip-wait' }, 'waiting');
      const detail = element('span', { class: 'detail' }, '');
      list.append(element('li', {}, chip, element('span', { class: 'name' }, name), detail));
      return { chip, detail };
    });
    this.done = 0;
    this.setSummary('chip-wait', 'running');
    $('#self-test-progress').style.width = '0';
  },
  update(index, result) {
    const row = this.rows[index];
    const look = { pass: ['chip-ok', 'pass'], fail: ['chip-bad', 'fail'], sent: ['chip-sent', 'sent'] }[result.status];
    row.chip.className = 'chip ' + look[0];
    row.chip.textContent = look[1];
    row.detail.textContent = result.detail;
    this.done += 1;
    $('#self-test-progress').style.width = (100 * this.done / this.rows.length) + '%';
  },
  finish(passed, line) {
    this.setSummary(passed ? 'chip-ok' : 'chip-bad', line.replace('SELF-TEST: ', ''));
    $('#run-self-test').disabled = false;
  },
  setSummary(look, text) {
    const summary = $('#self-test-summary');
    summary.className = 'chip ' + look;
    summary.textContent = text;
  },
};

function trackPageEvents() {
  const seen = [];
  for (const name of ['pause', 'resume', 'resign', 'active', 'online', 'offline']) {
    document.addEventListener(name, () => {
      seen.push(name + ' ' + new Date().toLocaleTimeString());
      $('#page-events').textContent = seen.slice(-3).join(' · ');
    });
  }
}

function wantsSelfTest() {
  const params = new URLSearchParams(location.search);
  return params.get('selftest') === '1' || location.hash === '#selftest' || window.TVL_SELF_TEST === true;
}

$('#origin').textContent = window.TVL_ASSETS_URL || location.origin;
const cards = $('#cards');
for (const definition of CARDS) cards.append(renderCard(definition));
trackPageEvents();
$('#run-self-test').addEventListener('click', () => runSelfTest(selfTestView));

document.addEventListener('deviceready', () => {
  const state = $('#bridge-state');
  state.textContent = 'bridge ready';
  if (wantsSelfTest()) runSelfTest(selfTestView);
});
