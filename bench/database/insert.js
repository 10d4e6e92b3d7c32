// The 10,000 INSERTs through better-sqlite3 in one transaction, best of five runs.
const Database = require('better-sqlite3');

const db = new Database(process.argv[2]);
const params = (i) => [i, 'name ' + i, i * 0.25, i % 97, 'a note for row ' + i];
let best = Infinity;
for (let run = 0; run < 5; run++) {
  db.exec('DROP TABLE IF EXISTS inserted; CREATE TABLE inserted(id INTEGER, name TEXT, price REAL, qty INTEGER, note TEXT)');
  const start = process.hrtime.bigint();
  const stmt = db.prepare('INSERT INTO inserted(id, name, price, qty, note) VALUES(?, ?, ?, ?, ?)');
  db.transaction(() => { for (let i = 0; i < 10000; i++) stmt.run(...params(i)); })();
  best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
console.log(`seconds ${best.toFixed(6)}`);
