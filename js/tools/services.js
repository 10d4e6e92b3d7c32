// The page module's table of built-in services, generated from the host's own list.
//   node js/tools/services.js           checks that js/tavolin.js holds the table as generated
//   node js/tools/services.js --write   writes it there
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const MODULE = path.join(__dirname, '..', 'tavolin.js');
const LIST = path.join(__dirname, '..', '..', 'src', 'plugins', 'services.json');
const BEGIN = '  // services:begin (generated from src/plugins/services.json by js/tools/services.js --write)';
const END = '  // services:end';

function table(services) {
  const rows = services.map(({ service, class: className }) =>
    '    ' + service.toLowerCase() + ": '" + className + "',");
  return ['  const builtInServices = {'].concat(rows, ['  };']).join('\n');
}

function main() {
  const source = fs.readFileSync(MODULE, 'utf8');
  const begin = source.indexOf(BEGIN);
  const end = source.indexOf(END);
  if (begin < 0 || end < begin) throw new Error('tavolin.js has no table between ' + BEGIN.trim() + ' and ' + END.trim());
  const services = JSON.parse(fs.readFileSync(LIST, 'utf8'));
  const expected = source.slice(0, begin + BEGIN.length) + '\n' + table(services) + '\n' + source.slice(end);
  if (process.argv.includes('--write')) {
    fs.writeFileSync(MODULE, expected);
  } else if (expected !== source) {
    console.error('js/tavolin.js: the table of services differs from src/plugins/services.json; ' +
      'run node js/tools/services.js --write');
    process.exitCode = 1;
  }
}

main();
