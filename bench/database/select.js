// The SELECT through better-sqlite3: stmt.all() then JSON.stringify, best of five runs.
// With a second argument, also checks that the service's result script carries the same rows
// as the CLI's output file given as the third.
const Database = require('better-sqlite3');
const fs = require('fs');
const assert = require('assert');

const [dbPath, scriptPath, cliPath] = process.argv.slice(2);
const db = new Database(dbPath, { readonly: true });
const stmt = db.prepare('SELECT id, name, price, qty, note FROM items');
let best = Infinity;
let size = 0;
for (let run = 0; run < 5; run++) {
  const start = process.hrtime.bigint();
  const text = JSON.stringify(stmt.all());
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  best = Math.min(best, seconds);
  size = text.length;
}
console.log(`seconds ${best.toFixed(6)}\ntext_kib ${Math.floor(size / 1024)}`);

if (scriptPath) {
  const script = fs.readFileSync(scriptPath, 'utf8');
  let answer;
  const tavolin = { require: () => ({ nativeCallback: (id, status, message) => { answer = message; } }) };
  new Function('tavolin', script)(tavolin);
  const cliRows = JSON.parse(fs.readFileSync(cliPath, 'utf8'));
  assert.deepStrictEqual(answer[0].result.rows, cliRows);
  console.log(`same_rows_as_cli ${cliRows.length}`);
}
