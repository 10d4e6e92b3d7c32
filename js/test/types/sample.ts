// A page written against the declarations: it must type-check as it is, and each line that is
// marked as an expected error must stay one.

document.addEventListener('deviceready', async (event: CustomEvent) => {
  void event.detail;
  await tavolin.ready();

  const info: Tavolin.DeviceInfo = await tavolin.device.getInfo();
  const connection: Tavolin.ConnectionType = await tavolin.network.getInfo();
  const stopWatching: () => void = tavolin.network.onChange((type) => console.log(type === tavolin.network.Connection.WIFI));
  stopWatching();

  const position = await tavolin.geolocation.getCurrentPosition({ enableHighAccuracy: true, timeout: 5000 });
  const latitude: number = position.coords.latitude;
  const watch: string = tavolin.geolocation.watchPosition((p) => p.timestamp, (error) => error.code === tavolin.geolocation.PositionError.TIMEOUT);
  tavolin.geolocation.clearWatch(watch);
  tavolin.geolocation.compat.getCurrentPosition(() => {}, (error) => error.code === error.PERMISSION_DENIED);

  const visible: boolean = await tavolin.statusBar.ready();
  await tavolin.statusBar.backgroundColorByHexString('#3b5bdb');
  const requested: 'requested' = await tavolin.review.rating((status) => status === 'dismissed');

  const db: Tavolin.Database = await tavolin.sqlite.open({ name: 'notes.db', location: 'nosync' });
  const { rows, insertId } = await db.executeSql('INSERT INTO notes (body) VALUES (?)', ['hello']);
  const entries = await db.sqlBatch(['SELECT 1', ['SELECT ?', [2]], { sql: 'SELECT ?', params: [true] }]);
  for (const entry of entries) if (entry.type === 'error') console.log(entry.error);
  const results = await db.transaction(async (tx) => {
    const counted = await tx.executeSql('SELECT count(*) AS n FROM notes');
    await tx.executeSql('INSERT INTO notes (n) VALUES (?)', [Number(counted.rows[0].n) + 1]);
  });
  const closed: string = await db.close();
  const again = new tavolin.sqlite.Database('notes.db');

  const pressed: number = await tavolin.dialogs.confirm('Sure?', 'Delete', ['Yes', 'No']);
  const alone: number = await tavolin.dialogs.confirm('Sure?', 'Delete', 'Yes');
  if (window.TVL_SELF_TEST) window.handleOpenURL?.('app://check');
  const { buttonIndex, input1 } = await tavolin.dialogs.prompt('Name?', 'Who', ['OK', 'Cancel'], 'Ann');
  await tavolin.toast.show({ message: 'Saved', duration: 'short', position: 'bottom', data: { id: 1 } }, (e) => e.event === 'touch');

  const shared = await tavolin.sharing.shareWithOptions({ message: 'Look', files: ['www/img/a.png'] });
  const sent: boolean = await tavolin.sharing.shareViaEmail({ to: ['a@example.com'], subject: 'Hi' });
  await tavolin.sharing.saveToPhotoAlbum(['www/img/a.png']).catch((error: Tavolin.BridgeError) => error.detail);

  const off = tavolin.universalLinks.subscribe('openNews', (link) => link.data.params.id);
  off();
  tavolin.openURL.subscribe((url: string) => url.startsWith('app:'));
  await tavolin.console.warn('disk', { free: 0 });
  const base64: string = tavolin.require('tavolin/base64').fromArrayBuffer(new Uint8Array([1, 2]));

  try {
    await tavolin.sqlite.deleteDatabase('notes.db');
  } catch (error) {
    if (error instanceof tavolin.BridgeError) console.log(error.service, error.action, error.code);
  }

  // @ts-expect-error confirm answers the index of the button, not its label
  const label: string = await tavolin.dialogs.confirm('Sure?');
  // @ts-expect-error binary values are not SQL parameters
  await db.executeSql('INSERT INTO b VALUES (?)', [new Uint8Array([1])]);
  // @ts-expect-error a toast needs its position
  await tavolin.toast.show({ message: 'x' });
  // @ts-expect-error there is no such connection word
  const odd: Tavolin.ConnectionType = 'ethernet';
  // @ts-expect-error a database location is one of three words
  await tavolin.sqlite.open({ name: 'x.db', location: 'tmp' });

  // The app's own service, typed by merging into Tavolin.Services (declared below).
  tavolin.declareServices({ Notes: { className: 'Notes', library: 'plugins/libnotes.so' } });
  const summary = await new Promise<{ title: string; words: number }>((resolve, reject) =>
    tavolin.exec(resolve, reject, 'Notes', 'summarize', ['Title\nand two']));
  tavolin.exec((answer) => answer.words.toFixed(), null, 'Notes', 'summarize', ['x']);
  tavolin.exec(null, null, 'Other', 'anything', [1, 'two']);
  // @ts-expect-error summarize takes a text
  tavolin.exec(null, null, 'Notes', 'summarize', [3]);
  // @ts-expect-error Notes has no such action
  tavolin.exec(null, null, 'Notes', 'delete', ['x']);
  // @ts-expect-error a declaration names its class
  tavolin.declareServices({ Tags: { library: 'plugins/libtags.so' } });

  console.log(info, connection, latitude, visible, requested, rows, insertId, results, closed, again,
    pressed, alone, buttonIndex, input1, shared, sent, base64, label, odd, summary);
});

declare namespace Tavolin {
  interface Services {
    Notes: { summarize(text: string): { title: string; words: number } };
  }
}
