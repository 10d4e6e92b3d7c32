'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadBridge } = require('../testing/harness');

let readDeclarations = null;
try {
  ({ readDeclarations } = require('../tools/declarations'));
} catch (error) {
  if (error.code !== 'MODULE_NOT_FOUND') throw error;
}

// The objects each documented interface describes, in a loaded page.
function runtimeObjects(page) {
  let tx = null;
  const db = new page.tavolin.sqlite.Database('a.db');
  db.transaction((handle) => { tx = handle; }).catch(() => {});
  const objects = { db, tx };
  return (prefix) => objects[prefix] || prefix.split('.').slice(1).reduce((object, key) => object[key], page.tavolin);
}

test('tavolin.d.ts declares every member of the module, and only those', { skip: !readDeclarations && 'typescript is not installed (scripts/test installs it)' }, () => {
  const page = loadBridge();
  const objectOf = runtimeObjects(page);
  for (const api of readDeclarations()) {
    const object = objectOf(api.prefix);
    const declared = api.members.map((member) => member.name).sort();
    if (object instanceof page.tavolin.sqlite.Database) {
      // A class: its declared members are there; helpers of its own are not part of the API.
      for (const name of declared) assert.ok(name in object, `${api.prefix}.${name} is declared but missing`);
    } else {
      assert.deepEqual(Object.keys(object).sort(), declared, api.prefix);
    }
  }
});
