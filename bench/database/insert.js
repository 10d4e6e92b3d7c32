// The 10,000 INSERTs through better-sqlite3 in one transaction, the median of five runs: with
// its own connection settings, and for the record with the host's (synchronous writes at level
// 3, temporary storage in memory), which make the host's promise of durability.
const Database = require('better-sqlite3');

const params = (i) => [i, 'name ' + i, i * 0.25, i % 97, 'a note for row ' + i];

function medianSeconds(db) {
  const times = [];
  for (let run = 0; run < 5; run++) {
    db.exec('DROP TABLE IF EXISTS inserted; CREATE TABLE inserted(id INTEGER, name TEXT, price REAL, qty INTEGER, note TEXT)');
    const start = process.hrtime.bigint();
    const stmt = db.prepare('INSERT INTO inserted(id, name, price, qty, note) VALUES(?, ?, ?, ?, ?)');
    db.transaction(() => { for (let i = 0; i < 10000; i++) stmt.run(...params(i)); })();
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  return times.sort((a, b) => a - b)[2];
}

const db = new Database(process.argv[2]);
const own = medianSeconds(db);
db.pragma('synchronous = 3');
db.pragma('temp_store = 2');
const durable = medianSeconds(db);
console.log(`seconds ${own.toFixed(6)}`);
console.log(`durable_seconds ${durable.toFixed(6)}`);
