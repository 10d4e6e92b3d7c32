'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadBridge, memoryStorage, tick, until, outcome, plain } = require('../testing/harness');

const SERVICE = 'SQLitePlugin';
const BATCH = 'backgroundExecuteSqlBatch';
const ok = (result = { rows: [], rowsAffected: 1 }) => ({ type: 'success', result });
const failed = (code, message) => ({ type: 'error', result: { code, message }, error: { code, message } });

const batches = (page) => page.posted.filter((c) => c[1] === SERVICE && c[2] === BATCH);
const sqlOf = (command) => command[3][0].executes.map((e) => e.sql);

// Answers the n-th batch (counted from 0) once it has been posted, with one entry per statement.
async function answerBatch(page, n, entries) {
  await until(() => batches(page).length > n, `batch ${n}`);
  const command = batches(page)[n];
  const list = typeof entries === 'function' ? sqlOf(command).map(entries) : entries;
  page.answer(command[0], 1, JSON.stringify(list), false);
  return sqlOf(command);
}

test('failures reject with the host message and its code', async () => {
  const page = loadBridge();
  const open = page.tavolin.sqlite.open({ name: 'a.db' });
  page.answer(page.last(SERVICE, 'open')[0], 9, '"INTERNAL PLUGIN ERROR: Unable to open DB"', false);
  await assert.rejects(open, (error) => error.name === 'BridgeError' && error.detail === 'INTERNAL PLUGIN ERROR: Unable to open DB');

  const db = new page.tavolin.sqlite.Database('a.db');
  const insert = db.executeSql('INSERT INTO t VALUES (1)');
  page.answer(page.last(SERVICE, BATCH)[0], 1, JSON.stringify([failed(6, 'UNIQUE constraint failed: t.id')]), false);
  await assert.rejects(insert, (error) => error.code === 6 && /UNIQUE/.test(error.message));
});

test('a database sends its next batch only after the previous answer', async () => {
  const page = loadBridge();
  const db = new page.tavolin.sqlite.Database('a.db');
  const first = db.executeSql('INSERT INTO t VALUES (1)');
  const second = db.executeSql('SELECT * FROM t');
  await tick();
  assert.equal(batches(page).length, 1);
  page.answer(batches(page)[0][0], 1, '[{"type":"success","result":{"rows":[],"rowsAffected":1,"insertId":1}}]', false);
  assert.deepEqual(plain(await first), { rows: [], rowsAffected: 1, insertId: 1 });
  await tick();
  assert.equal(batches(page).length, 2);
  page.answer(batches(page)[1][0], 1, '[{"type":"success","result":{"rows":[{"id":1}],"rowsAffected":0}}]', false);
  assert.deepEqual(plain((await second).rows), [{ id: 1 }]);
});

test('a transaction commits, or rolls back when one statement fails', async (t) => {
  for (const [name, second, end] of [['all succeed', ok(), 'COMMIT'], ['one fails', failed(5, 'no such table: x'), 'ROLLBACK']]) {
    await t.test(name, async () => {
      const page = loadBridge();
      const db = new page.tavolin.sqlite.Database('a.db');
      const statements = [];
      const done = db.transaction((tx) => {
        statements.push(tx.executeSql('INSERT INTO t VALUES (?)', [1]));
        statements.push(tx.executeSql('INSERT INTO x VALUES (?)', [2]));
      });
      assert.deepEqual(await answerBatch(page, 0, [ok(), ok(), second]), ['BEGIN', 'INSERT INTO t VALUES (?)', 'INSERT INTO x VALUES (?)']);
      assert.deepEqual(await answerBatch(page, 1, [ok()]), [end]);
      assert.equal(plain(await statements[0]).rowsAffected, 1, 'each statement answers its own result');
      if (end === 'COMMIT') {
        assert.equal((await done).length, 2);
      } else {
        await assert.rejects(done, (error) => error.code === 5);
        await assert.rejects(statements[1], (error) => error.code === 5);
      }
    });
  }
});

test('a transaction stays open for statements that fn adds after an await or from a result', async (t) => {
  const cases = {
    'after an await': async (tx) => {
      const { rows } = await tx.executeSql('SELECT n FROM t');
      await tx.executeSql('UPDATE t SET n = ?', [rows[0].n + 1]);
    },
    'from a result callback': (tx) => {
      tx.executeSql('SELECT n FROM t').then(({ rows }) => tx.executeSql('UPDATE t SET n = ?', [rows[0].n + 1]));
    },
  };
  for (const [name, fn] of Object.entries(cases)) {
    await t.test(name, async () => {
      const page = loadBridge();
      const done = new page.tavolin.sqlite.Database('a.db').transaction(fn);
      assert.deepEqual(await answerBatch(page, 0, [ok(), ok({ rows: [{ n: 41 }], rowsAffected: 0 })]), ['BEGIN', 'SELECT n FROM t']);
      assert.deepEqual(await answerBatch(page, 1, [ok()]), ['UPDATE t SET n = ?']);
      assert.deepEqual(plain(batches(page)[1][3][0].executes[0].params), [42]);
      assert.deepEqual(await answerBatch(page, 2, [ok()]), ['COMMIT']);
      assert.deepEqual(plain((await done).map((r) => r.rowsAffected)), [0, 1]);
    });
  }
});

test('a transaction whose fn fails rolls back and rejects; a statement after the end throws', async (t) => {
  await t.test('fn throws before any statement was sent: nothing runs', async () => {
    const page = loadBridge();
    const done = new page.tavolin.sqlite.Database('a.db').transaction((tx) => {
      tx.executeSql('INSERT INTO t VALUES (1)');
      throw new Error('page bug');
    });
    await assert.rejects(done, /page bug/);
    assert.equal(batches(page).length, 0);
  });
  await t.test('fn rejects after its statements ran: rolled back', async () => {
    const page = loadBridge();
    const done = new page.tavolin.sqlite.Database('a.db').transaction(async (tx) => {
      await tx.executeSql('INSERT INTO t VALUES (1)');
      throw new Error('checked and refused');
    });
    await answerBatch(page, 0, [ok(), ok()]);
    assert.deepEqual(await answerBatch(page, 1, [ok()]), ['ROLLBACK']);
    await assert.rejects(done, /checked and refused/);
  });
  await t.test('a statement after the end', async () => {
    const page = loadBridge();
    let kept = null;
    const done = new page.tavolin.sqlite.Database('a.db').transaction((tx) => {
      kept = tx;
      tx.executeSql('INSERT INTO t VALUES (1)');
    });
    await answerBatch(page, 0, [ok(), ok()]);
    await answerBatch(page, 1, [ok()]);
    await done;
    assert.throws(() => kept.executeSql('INSERT INTO t VALUES (2)'), /transaction has ended/);
    assert.equal(batches(page).length, 2, 'nothing more is sent');
  });
});

test('a COMMIT that fails is rolled back and rejects', async () => {
  const page = loadBridge();
  const done = new page.tavolin.sqlite.Database('a.db').transaction((tx) => { tx.executeSql('INSERT INTO t VALUES (1)'); });
  await answerBatch(page, 0, [ok(), ok()]);
  await answerBatch(page, 1, [failed(0, 'database is locked')]);
  assert.deepEqual(await answerBatch(page, 2, [ok()]), ['ROLLBACK'], 'the connection is not left inside the transaction');
  await assert.rejects(done, /database is locked/);
});

test('binary SQL parameters are refused with a pointer to BLOBFROMBASE64', async (t) => {
  const bytes = new Uint8Array([0, 1, 2]);
  const calls = {
    executeSql: (db) => db.executeSql('INSERT INTO t VALUES (?)', [bytes]),
    sqlBatch: (db) => db.sqlBatch([['INSERT INTO t VALUES (?)', ['text']], ['INSERT INTO t VALUES (?)', [bytes.buffer]]]),
    transaction: (db) => db.transaction((tx) => { tx.executeSql('INSERT INTO t VALUES (?)', [new DataView(bytes.buffer)]); }),
  };
  for (const [name, run] of Object.entries(calls)) {
    await t.test(name, async () => {
      const page = loadBridge();
      await assert.rejects(run(new page.tavolin.sqlite.Database('a.db')),
        (error) => error.name === 'TypeError' && /BLOBFROMBASE64\(\?\)/.test(error.message));
      assert.equal(batches(page).length, 0, 'nothing is stored as "{}"');
    });
  }
});

test('an open of a name that is still open from this tab goes on with its connection', async (t) => {
  const ALREADY = '"INTERNAL PLUGIN ERROR: database already open"';
  // Opens `second` in a page that follows (or is) the page that opened `first`.
  async function reopen({ first, second, reload, between }) {
    const storage = memoryStorage();
    const before = loadBridge({ sessionStorage: storage });
    const opening = before.tavolin.sqlite.open(first);
    before.answer(before.last(SERVICE, 'open')[0], 1, '"Database opened"', false);
    const db = await opening;
    if (between) await between(before, db);
    const page = reload ? loadBridge({ sessionStorage: storage }) : before;
    const again = page.tavolin.sqlite.open(second);
    page.answer(page.last(SERVICE, 'open')[0], 9, ALREADY, false);
    return { page, db, again: await outcome(again) };
  }
  await t.test('after a reload, same name and location: the connection, with an open transaction rolled back', async () => {
    const { page, again } = await reopen({ first: { name: 'a.db' }, second: { name: 'a.db', location: 'docs' }, reload: true });
    assert.ok(again.resolved instanceof page.tavolin.sqlite.Database);
    assert.deepEqual(await answerBatch(page, 0, [failed(0, 'cannot rollback - no transaction is active')]), ['ROLLBACK']);
  });
  await t.test('in the same page: the same database object', async () => {
    const { db, again } = await reopen({ first: 'a.db', second: 'a.db' });
    assert.equal(again.resolved, db);
  });
  const refused = {
    'after a reload, another location': { first: { name: 'a.db', location: 'libs' }, second: { name: 'a.db' }, reload: true },
    'in the same page, another location': { first: { name: 'a.db' }, second: { name: 'a.db', location: 'nosync' } },
    'after a close and a reload': {
      first: 'a.db', second: 'a.db', reload: true,
      between: async (page, db) => {
        const closing = db.close();
        page.answer(page.last(SERVICE, 'close')[0], 1, '"DB closed"', false);
        await closing;
      },
    },
    'opened by no page of this tab': { first: 'b.db', second: 'a.db', reload: true },
  };
  for (const [name, c] of Object.entries(refused)) {
    await t.test(name, async () => {
      const { again } = await reopen(c);
      assert.match(again.rejected.message, /database already open/);
    });
  }
});

test('a batch leaves out the SQL that repeats the statement before only for a host that reads it', async () => {
  const insert = 'INSERT INTO t VALUES (?)';
  // A statement without SQL never runs the SQL before it.
  const list = ['BEGIN', [insert, [1]], [insert, [2]], [insert], { sql: 7 }, { sql: 7 }, { params: [3] }, 'COMMIT'];
  const written = [{ sql: 'BEGIN', params: [] }, { sql: insert, params: [1] }, { sql: insert, params: [2] },
    { sql: insert, params: [] }, { sql: 7, params: [] }, { sql: 7, params: [] }, { params: [3] }, { sql: 'COMMIT', params: [] }];
  for (const sqlRepeats of [false, true]) {
    const page = loadBridge({ sqlRepeats });
    new page.tavolin.sqlite.Database('a.db').sqlBatch(list);
    await until(() => batches(page).length === 1, 'the batch');
    const [options] = batches(page)[0][3];
    assert.equal(options.sqlRepeats, sqlRepeats || undefined);
    const repeated = (statement, i) => (i === 2 || i === 3 ? { params: statement.params } : i === 6 ? { sql: null, params: [3] } : statement);
    const expected = sqlRepeats ? written.map(repeated) : written;
    assert.deepEqual(plain(options.executes), expected);
  }
});

test('entries the host gives as numbers resolve as the full entries they stand for, key order included', async () => {
  const page = loadBridge();
  const db = new page.tavolin.sqlite.Database('a.db');
  const batch = db.sqlBatch(['BEGIN', ['INSERT INTO t VALUES (?)', [1]], 'SELECT n FROM t', 'bad', 'COMMIT']);
  await until(() => batches(page).length === 1, 'the batch');
  const [command] = batches(page);
  assert.equal(command[3][0].rowlessAsNumbers, true);
  const full = '[{"result":{"rows":[],"rowsAffected":0},"type":"success"},'
    + '{"result":{"rows":[],"rowsAffected":1,"insertId":1},"type":"success"},'
    + '{"result":{"rows":[{"n":1},{"n":2}],"rowsAffected":0},"type":"success"},'
    + '{"result":{"code":5,"message":"syntax error"},"error":{"code":5,"message":"syntax error"},"type":"error"},'
    + '{"result":{"rows":[],"rowsAffected":0},"type":"success"}]';
  const entries = JSON.parse(full);
  page.answer(command[0], 1, JSON.stringify({ statement: 2, rows: [{ n: 1 }] }), true);
  entries[2].result.rows = [{ n: 2 }];
  page.answer(command[0], 1, JSON.stringify([0, null, 1, 1, entries[2], entries[3], 0, null]), false);
  assert.equal(JSON.stringify(await batch), full);
});

test('rows sent in parts reach the result as one answer; a statement that fails drops its parts', async () => {
  const page = loadBridge();
  const db = new page.tavolin.sqlite.Database('a.db');
  const batch = db.sqlBatch(['SELECT n FROM t', 'SELECT n FROM t WHERE bad', 'SELECT 7 AS seven']);
  await until(() => batches(page).length === 1, 'the batch');
  const id = batches(page)[0][0];
  const part = (statement, rows) => page.answer(id, 1, JSON.stringify({ statement, rows }), true);
  part(0, [{ n: 1 }, { n: 2 }]);
  part(1, [{ n: 1 }]);
  part(0, [{ n: 3 }]);
  await tick();
  page.answer(id, 1, JSON.stringify([ok({ rows: [{ n: 4 }], rowsAffected: 0 }),
    failed(5, 'no such column: bad'), ok({ rows: [{ seven: 7 }], rowsAffected: 0 })]), false);
  assert.deepEqual(plain(await batch), [ok({ rows: [{ n: 1 }, { n: 2 }, { n: 3 }, { n: 4 }], rowsAffected: 0 }),
    failed(5, 'no such column: bad'), ok({ rows: [{ seven: 7 }], rowsAffected: 0 })]);

  const single = db.executeSql('SELECT n FROM t');
  await until(() => batches(page).length === 2, 'the second batch');
  const second = batches(page)[1][0];
  page.answer(second, 1, JSON.stringify({ statement: 0, rows: [{ n: 1 }] }), true);
  page.answer(second, 1, JSON.stringify([failed(0, 'interrupted')]), false);
  await assert.rejects(single, (error) => error.code === 0 && error.detail.message === 'interrupted');
  assert.equal(page.tavolin.exec.hasCallback(second), false);
});

// A transaction of `count` INSERTs, long enough to go in parts when the host reads them.
function longTransaction(count, last = 'COMMIT') {
  const list = ['BEGIN'];
  for (let i = 0; i < count; i++) list.push(['INSERT INTO t VALUES (?, ?)', [i, 'a note of some length '.repeat(4)]]);
  list.push(last);
  return list;
}

// The entries of a part's statements as the host writes them, each standing for its insertId.
const partAnswer = (command, first) => JSON.stringify(command[3][0].executes.flatMap((_, k) => [1, first + k]));

test('a long batch between BEGIN and COMMIT goes in parts that the host runs in turn, and answers as one', async () => {
  const page = loadBridge({ sqlRepeats: true, sqlParts: true });
  const list = longTransaction(4000);
  const batch = new page.tavolin.sqlite.Database('a.db').sqlBatch(list);
  await until(() => batches(page).length > 0, 'the parts');
  const parts = batches(page);
  assert.ok(parts.length >= 3, `${parts.length} parts`);
  const { batch: name } = parts[0][3][0].part;
  let first = 0;
  const params = [];
  for (const [index, command] of parts.entries()) {
    const [options] = command[3];
    assert.deepEqual(plain(options.part), { batch: name, index });
    assert.equal(typeof options.executes[0].sql, 'string', 'a part names its first SQL');
    params.push(...options.executes.map((statement) => plain(statement.params)));
    page.answer(command[0], 1, partAnswer(command, first), false);
    first += options.executes.length;
  }
  assert.deepEqual(params, list.map((item) => (Array.isArray(item) ? item[1] : [])));
  const entries = await batch;
  assert.equal(entries.length, list.length);
  assert.ok(entries.every((entry, i) => entry.result.insertId === i));
});

test('a batch whose part the bridge refuses rolls back what ran and fails with the refusal', async (t) => {
  const refusal = '"INTERNAL PLUGIN ERROR: a part of the batch came without the one before it"';
  for (const [name, refused, rollsBack] of [['a later part', 1, true], ['the first part', 0, false]]) {
    await t.test(name, async () => {
      const page = loadBridge({ sqlRepeats: true, sqlParts: true });
      const batch = new page.tavolin.sqlite.Database('a.db').sqlBatch(longTransaction(4000));
      await until(() => batches(page).length > 0, 'the parts');
      const parts = batches(page);
      parts.forEach((command, index) => {
        if (index < refused) page.answer(command[0], 1, partAnswer(command, 0), false);
        else page.answer(command[0], 9, refusal, false);
      });
      if (rollsBack) await answerBatch(page, parts.length, () => ok());
      await assert.rejects(batch, (error) => error.detail === JSON.parse(refusal));
      assert.deepEqual(batches(page).slice(parts.length).map(sqlOf), rollsBack ? [['ROLLBACK']] : []);
    });
  }
});

test('a batch goes whole unless the host reads parts and every part can be sent and undone', async (t) => {
  const cases = {
    'a host that does not say it reads parts': { sqlParts: false, list: longTransaction(4000) },
    'a short transaction': { list: longTransaction(10) },
    'no BEGIN first': { list: longTransaction(4000).slice(1) },
    'no COMMIT last': { list: longTransaction(4000, 'SELECT 1') },
    'a COMMIT inside': { list: longTransaction(4000).map((item, i) => (i === 2000 ? 'COMMIT' : item)) },
    'a SAVEPOINT inside': { list: longTransaction(4000).map((item, i) => (i === 9 ? 'SAVEPOINT s' : item)) },
    'a parameter that is a list': { list: longTransaction(4000).map((item, i) => (i === 3999 ? ['INSERT INTO t VALUES (?)', [[1]]] : item)) },
  };
  for (const [name, { sqlParts = true, list }] of Object.entries(cases)) {
    await t.test(name, async () => {
      const page = loadBridge({ sqlRepeats: true, sqlParts });
      const batch = new page.tavolin.sqlite.Database('a.db').sqlBatch(list);
      await until(() => batches(page).length > 0, 'the batch');
      assert.equal(batches(page).length, 1);
      const [options] = batches(page)[0][3];
      assert.equal(options.part, undefined);
      assert.equal(options.executes.length, list.length);
      page.answer(batches(page)[0][0], 1, JSON.stringify(list.flatMap(() => [0, null])), false);
      assert.equal((await batch).length, list.length);
    });
  }
});
