// The README's API table, generated from the comments of tavolin.d.ts.
//   node js/tools/api-docs.js           checks that README.md holds the table as generated
//   node js/tools/api-docs.js --write   writes it there
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { readDeclarations } = require('./declarations');

const README = path.join(__dirname, '..', '..', 'README.md');
const BEGIN = '<!-- api:begin (generated from js/tavolin.d.ts by js/tools/api-docs.js --write) -->';
const END = '<!-- api:end -->';

const cell = (text) => text.replace(/\|/g, '\\|');

function table(apis) {
  const namespaces = new Set(apis.map((api) => api.name));
  const rows = [];
  const undocumented = [];
  for (const api of apis) {
    for (const member of api.members) {
      if (member.type && namespaces.has(member.type)) continue;  // a service, documented on its own
      const call = api.prefix + '.' + member.name + (member.params ? '(' + member.params.join(', ') + ')' : '');
      if (!member.text) undocumented.push(call);
      rows.push('| `' + call + '` | ' + cell(member.text || '') + ' | ' + cell(member.rejects || '—') + ' |');
    }
  }
  if (undocumented.length) throw new Error('tavolin.d.ts: members without a comment: ' + undocumented.join(', '));
  return ['| Call | Resolves with, or does | Rejects when |', '|---|---|---|'].concat(rows).join('\n');
}

function main() {
  const readme = fs.readFileSync(README, 'utf8');
  const begin = readme.indexOf(BEGIN);
  const end = readme.indexOf(END);
  if (begin < 0 || end < begin) throw new Error('README.md has no API table between ' + BEGIN + ' and ' + END);
  const expected = readme.slice(0, begin + BEGIN.length) + '\n' + table(readDeclarations()) + '\n' + readme.slice(end);
  if (process.argv.includes('--write')) {
    fs.writeFileSync(README, expected);
  } else if (expected !== readme) {
    const want = expected.split('\n');
    const have = readme.split('\n');
    const line = want.findIndex((text, i) => text !== have[i]);
    console.error('README.md: the API table differs from js/tavolin.d.ts; run node js/tools/api-docs.js --write');
    console.error(`line ${line + 1} reads\n  ${have[line]}\nand should read\n  ${want[line]}`);
    process.exitCode = 1;
  }
}

main();
