// One card per service: what it shows and what its buttons do. Each action answers the value
// to print (or throws); app.js renders the cards.
'use strict';

const SAMPLE_IMAGE = 'www/img/sample.png';
const SHOWCASE_DB = 'showcase.db';

let showcaseDb = null;
let currentWatch = null;

// Link events seen by this page; the self-test reads them too, since the host delivers a
// waiting link only once, to the first subscriber.
const linkEvents = [];
const linkListeners = new Set();
function onLinkEvent(event) {
  linkEvents.push(event);
  for (const listener of linkListeners) listener(event);
}

async function openShowcaseDb() {
  if (showcaseDb) return showcaseDb;
  showcaseDb = await tavolin.sqlite.open({ name: SHOWCASE_DB });
  await showcaseDb.executeSql('CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL, at REAL)');
  return showcaseDb;
}

const CARDS = [
  {
    id: 'device', title: 'Device', service: 'Device', color: '#3b5bdb', mark: 'D',
    text: 'Model, system, host version and this installation\'s identifier.',
    actions: [{ label: 'Get info', primary: true, run: () => tavolin.device.getInfo() }],
  },
  {
    id: 'network', title: 'Network', service: 'NetworkStatus', color: '#1098ad', mark: 'N',
    text: 'The connection type; changes are pushed to the page as they happen.',
    actions: [
      { label: 'Connection type', primary: true, run: () => tavolin.network.getInfo() },
      {
        label: 'Watch changes',
        run: (card) => {
          tavolin.network.onChange((type) => card.print({ changedTo: type, at: new Date().toLocaleTimeString() }));
          return 'watching; the card updates when the connection changes';
        },
      },
    ],
  },
  {
    id: 'geolocation', title: 'Location', service: 'Geolocation', color: '#2b8a3e', mark: 'L',
    text: 'One position, or a watch that reports every new one. Asks for permission first.',
    actions: [
      { label: 'Where am I?', primary: true, run: () => tavolin.geolocation.getCurrentPosition({ enableHighAccuracy: true, timeout: 30000 }) },
      {
        label: 'Watch',
        run: (card) => {
          if (currentWatch) tavolin.geolocation.clearWatch(currentWatch);
          currentWatch = tavolin.geolocation.watchPosition((position) => card.print(position), (error) => card.fail(error));
          return 'watch ' + currentWatch + ' started';
        },
      },
      {
        label: 'Clear watch',
        run: () => {
          if (!currentWatch) return 'no watch running';
          tavolin.geolocation.clearWatch(currentWatch);
          const id = currentWatch;
          currentWatch = null;
          return 'watch ' + id + ' cleared';
        },
      },
    ],
  },
  {
    id: 'statusbar', title: 'Status bar', service: 'StatusBar', color: '#5f3dc4', mark: 'S',
    text: 'Visibility, text style, background colour and overlay. Taps on the bar show up here.',
    setup: (card) => {
      tavolin.statusBar.onTap(() => card.print({ event: 'tap', at: new Date().toLocaleTimeString() }));
      tavolin.statusBar.onVisibilityChange((visible) => card.print({ visible }));
    },
    actions: [
      { label: 'Hide', run: () => tavolin.statusBar.hide().then(() => 'hide sent') },
      { label: 'Show', run: () => tavolin.statusBar.show().then(() => 'show sent') },
      { label: 'Violet', run: () => tavolin.statusBar.backgroundColorByHexString('#7048E8').then(() => 'colour #7048E8 sent') },
      { label: 'Teal', run: () => tavolin.statusBar.backgroundColorByHexString('#0C8599').then(() => 'colour #0C8599 sent') },
      { label: 'Light text', run: () => tavolin.statusBar.styleLightContent().then(() => 'light content sent') },
      { label: 'Dark text', run: () => tavolin.statusBar.styleDefault().then(() => 'default style sent') },
      { label: 'Overlay on', run: () => tavolin.statusBar.overlaysWebView(true).then(() => 'overlay on sent') },
      { label: 'Overlay off', run: () => tavolin.statusBar.overlaysWebView(false).then(() => 'overlay off sent') },
    ],
  },
  {
    id: 'review', title: 'Review', service: 'LaunchReview', color: '#e8590c', mark: 'R',
    text: 'Ask for a rating, or open the store page of the application.',
    actions: [
      { label: 'Ask for rating', primary: true, run: (card) => tavolin.review.rating((status) => card.print({ status })) },
      { label: 'Open store page', run: () => tavolin.review.launch(null).then(() => 'store page handed to the desktop') },
    ],
  },
  {
    id: 'sqlite', title: 'Database', service: 'SQLitePlugin', color: '#0b7285', mark: 'Q',
    text: 'A SQLite database in the app\'s documents folder, with REGEXP and BASE64.',
    actions: [
      {
        label: 'Add note', primary: true,
        run: async () => {
          const db = await openShowcaseDb();
          return db.executeSql('INSERT INTO notes (body, at) VALUES (?, ?)', ['Note written ' + new Date().toLocaleTimeString(), Date.now()]);
        },
      },
      {
        label: 'List notes',
        run: async () => (await (await openShowcaseDb()).executeSql('SELECT id, body FROM notes ORDER BY id DESC LIMIT 5')).rows,
      },
      {
        label: 'REGEXP + BASE64',
        run: async () => (await (await openShowcaseDb()).executeSql(
          "SELECT 'tavolin' REGEXP '^tav' AS matches, BASE64('Tavolin') AS encoded, BLOBFROMBASE64('VGF2b2xpbg==') AS decoded")).rows[0],
      },
      {
        label: 'Clear',
        run: async () => (await openShowcaseDb()).transaction((tx) => tx.executeSql('DELETE FROM notes')),
      },
    ],
  },
  {
    id: 'dialogs', title: 'Dialogs', service: 'Notification', color: '#c2255c', mark: '!',
    text: 'Native alert, confirmation and prompt; the answer is the pressed button.',
    actions: [
      { label: 'Alert', primary: true, run: () => tavolin.dialogs.alert('Hello from the page.', 'Tavolin', 'Nice') },
      { label: 'Confirm', run: () => tavolin.dialogs.confirm('Keep the changes?', 'Confirm', ['Keep', 'Discard', 'Later']) },
      { label: 'Prompt', run: () => tavolin.dialogs.prompt('What is your name?', 'Prompt', ['OK', 'Cancel'], 'Ann') },
      { label: 'Beep ×2', run: () => tavolin.dialogs.beep(2).then(() => 'beep sent (no answer by design)') },
    ],
  },
  {
    id: 'toast', title: 'Toast', service: 'Toast', color: '#f08c00', mark: 'T',
    text: 'A short message bubble; a tap or its end comes back as an event.',
    actions: [
      {
        label: 'Bottom', primary: true,
        run: (card) => tavolin.toast.show({ message: 'Saved to your notes', duration: 'short', position: 'bottom', data: { from: 'card' } },
          (event) => card.print(event)).then(() => 'shown; tap it or wait for it to hide'),
      },
      {
        label: 'Top, styled',
        run: (card) => tavolin.toast.show({
          message: 'Styled toast at the top', duration: 'long', position: 'top',
          styling: { backgroundColor: '#3B5BDB', textColor: '#FFFFFF', opacity: 0.95, cornerRadius: 12, horizontalPadding: 20 },
        }, (event) => card.print(event)).then(() => 'shown'),
      },
      { label: 'Hide', run: () => tavolin.toast.hide().then(() => 'hidden') },
    ],
  },
  {
    id: 'sharing', title: 'Sharing', service: 'SocialSharing', color: '#1971c2', mark: '↗',
    text: 'The share sheet, mail, messages and the photo library.',
    actions: [
      {
        label: 'Share sheet', primary: true,
        run: () => tavolin.sharing.shareWithOptions({ message: 'Made with Tavolin', subject: 'Tavolin Showcase', url: 'https://showcase.tavolin.dev/news/1', files: [SAMPLE_IMAGE] }),
      },
      {
        label: 'Availability',
        run: async () => ({
          shareSheet: await tavolin.sharing.available(),
          email: await tavolin.sharing.canShareViaEmail(),
          sms: await tavolin.sharing.canShareVia('sms'),
          whatsapp: await tavolin.sharing.canShareVia('whatsapp'),
        }),
      },
      {
        label: 'Mail',
        run: () => tavolin.sharing.shareViaEmail({ message: '<p>Hello from <b>Tavolin</b></p>', subject: 'Tavolin Showcase', to: ['friend@example.com'], files: [SAMPLE_IMAGE] })
          .then((sent) => ({ sent })),
      },
      { label: 'Save image', run: () => tavolin.sharing.saveToPhotoAlbum([SAMPLE_IMAGE]).then(() => 'saved to the pictures folder') },
    ],
  },
  {
    id: 'links', title: 'Universal links', service: 'UniversalLinks', color: '#495057', mark: 'U',
    text: 'Links to showcase.tavolin.dev and tavolin-showcase://open open the app and land here.',
    setup: (card) => {
      for (const name of ['didLaunchAppFromLink', 'openNews']) {
        tavolin.universalLinks.subscribe(name, (event) => {
          onLinkEvent(event);
          card.print(event);
        });
      }
      tavolin.openURL.subscribe((url) => card.print({ handleOpenURL: url }));
    },
    actions: [
      {
        label: 'Unsubscribe', run: () => {
          tavolin.universalLinks.unsubscribe('didLaunchAppFromLink');
          tavolin.universalLinks.unsubscribe('openNews');
          return 'unsubscribed from didLaunchAppFromLink and openNews';
        },
      },
    ],
  },
  {
    id: 'launchscreen', title: 'Launch screen', service: 'LaunchScreen', color: '#364fc7', mark: '▣',
    text: 'Bring the launch view back for two seconds.',
    actions: [{
      label: 'Show for 2 s', primary: true,
      run: async () => {
        await tavolin.launchScreen.show();
        await new Promise((resolve) => setTimeout(resolve, 2000));
        await tavolin.launchScreen.hide();
        return 'shown, then hidden';
      },
    }],
  },
  {
    id: 'console', title: 'Console', service: 'Console', color: '#212529', mark: '>',
    text: 'Lines written here go to the host\'s log (stderr of the launcher).',
    input: { placeholder: 'A line for the log', value: 'Hello from the showcase' },
    actions: [
      { label: 'Log', primary: true, run: (card) => tavolin.console.log(card.inputValue()).then(() => 'logged: ' + card.inputValue()) },
      { label: 'Warn', run: (card) => tavolin.console.warn(card.inputValue()).then(() => 'logged: WARN: ' + card.inputValue()) },
    ],
  },
  {
    id: 'webview', title: 'Web view', service: 'TVLWebViewEngine', color: '#868e96', mark: 'W',
    text: 'Files of the site over the app scheme, and back/forward gestures.',
    actions: [
      {
        label: 'Fetch a file', primary: true,
        run: async () => {
          const response = await fetch('data/sample.json');
          return { status: response.status, type: response.headers.get('Content-Type'), body: await response.json() };
        },
      },
      { label: 'Gestures on', run: () => tavolin.webview.allowsBackForwardNavigationGestures(true).then(() => 'gestures on sent') },
    ],
  },
];
