// Type declarations of tavolin.js, the page side of the Tavolin bridge: the global `tavolin`.
// Reference them from a page's TypeScript (`/// <reference path="tavolin.d.ts" />`, or list
// the file in tsconfig.json). The README's API table is generated from these comments by
// js/tools/api-docs.js: the text of a member is what it resolves with or does, `@rejects`
// when its Promise rejects.
/// <reference lib="dom" />

declare namespace Tavolin {
  /** A call the host refused, or one that could not be sent. */
  interface BridgeError extends Error {
    readonly name: 'BridgeError';
    /** The service called. */
    readonly service: string;
    /** The action called. */
    readonly action: string;
    /** The host's message as it came: a text, or an error object. */
    readonly detail: unknown;
    /** The "code" of an error object; always set for position errors (1, 2 or 3). */
    code?: number;
  }

  interface BridgeErrorConstructor {
    new (service: string, action: string, detail?: unknown): BridgeError;
    readonly prototype: BridgeError;
  }

  type Status = number;
  type Callback = ((message: any) => void) | null | undefined;

  /**
   * The app's own services, for typed calls: a page adds each by merging into this interface,
   * an action as a function from its arguments to what it answers:
   * `declare namespace Tavolin { interface Services { Notes: { summarize(text: string): { words: number } } } }`
   */
  interface Services {}
  type ServiceArgs<S extends keyof Services, A extends keyof Services[S]> =
    Services[S][A] extends (...args: infer P) => unknown ? P : never;
  type ServiceAnswer<S extends keyof Services, A extends keyof Services[S]> =
    Services[S][A] extends (...args: any[]) => infer R ? R : never;

  /** How config.xml maps a service of the app's own: its class and the module that holds it. */
  interface ServiceDeclaration {
    className: string;
    library?: string;
  }

  /** A service of `Services` takes the arguments of its action, and only its actions; any other takes anything. */
  type ExecArgs<S extends string, A extends string> = S extends keyof Services
    ? A extends keyof Services[S] ? [args: ServiceArgs<S, A>] : [args: never]
    : [args?: unknown[] | unknown];
  type ExecSuccess<S extends string, A extends string> = S extends keyof Services
    ? A extends keyof Services[S] ? ((message: ServiceAnswer<S, A>) => void) | null | undefined : Callback
    : Callback;

  interface Exec {
    <S extends string, A extends string>(success: ExecSuccess<S, A>, fail: Callback, service: S, action: A,
                                         ...args: ExecArgs<S, A>): string | null;
    nativeCallback(callbackId: string, status: Status, message: unknown, keepCallback: boolean | number, debug?: unknown): string | undefined;
    nativeFetchMessages(): string;
    nativeEvalAndFetch(fn: () => void): string;
    setMode(mode: 'message' | 'queue'): void;
    mode(): 'message' | 'queue';
    removeCallback(callbackId: string): boolean;
    hasCallback(callbackId: string): boolean;
  }

  interface Base64 {
    fromArrayBuffer(value: ArrayBuffer | ArrayBufferView): string;
    toArrayBuffer(text: string): ArrayBuffer;
  }

  /** @api tavolin */
  interface Api {
    /** The module's version: the host's, whose page module it is. */
    readonly version: string;
    /**
     * `exec(success, fail, service, action, args)` sends a raw command; `success` or `fail`
     * gets the host's message. Returns the callback id, or null without callbacks.
     */
    exec: Exec;
    /** Answers the module `tavolin/exec` (`exec`) or `tavolin/base64`. */
    require(name: 'tavolin/exec'): Exec;
    require(name: 'tavolin/base64'): Base64;
    /**
     * Dispatches a document event with `data`; with `checkHandlers`, only when the page
     * listens for it. Returns whether it was dispatched.
     */
    fireDocumentEvent(name: string, data?: object | null, checkHandlers?: boolean): boolean;
    /**
     * Declares the app's own services, so that a call to one that config.xml does not map
     * fails with the feature to add, class and module included. Throws on a declaration
     * without a class.
     */
    declareServices(services: { [name: string]: ServiceDeclaration }): void;
    /**
     * Resolves once the document is parsed and "deviceready" has fired. The event fires once;
     * a listener added later, also by a "deviceready" handler, still runs once.
     */
    ready(): Promise<void>;
    /** Whether "deviceready" has fired. */
    readonly isReady: boolean;
    /** The class of every rejection of a call the host refused. */
    readonly BridgeError: BridgeErrorConstructor;
    readonly webview: WebView;
    readonly device: Device;
    readonly network: Network;
    readonly geolocation: Geolocation;
    readonly statusBar: StatusBar;
    readonly review: Review;
    readonly sqlite: Sqlite;
    readonly dialogs: Dialogs;
    readonly toast: Toast;
    readonly sharing: Sharing;
    readonly universalLinks: UniversalLinks;
    readonly openURL: OpenURL;
    readonly launchScreen: LaunchScreen;
    readonly console: Console;
  }

  /** @api tavolin.webview */
  interface WebView {
    /** At once. */
    allowsBackForwardNavigationGestures(on: boolean): Promise<void>;
  }

  interface DeviceInfo {
    /** The machine's maker from its DMI data; "" where the system does not say. */
    manufacturer: string;
    /** The DMI product name, else the machine type (such as "x86_64"). */
    model: string;
    /** "Linux". */
    platform: string;
    /** The distribution's version from os-release (`VERSION_ID`, such as "12"). */
    version: string;
    /** The same for this installation of the app. */
    uuid: string;
    /** The host's version. */
    tavolin: string;
    /** Always false: the host is no simulator. */
    isVirtual: boolean;
    /** Always false on this host. */
    isiOSAppOnMac: boolean;
  }

  /** @api tavolin.device */
  interface Device {
    /**
     * `{manufacturer, model, platform, version, uuid, tavolin, isVirtual, isiOSAppOnMac}`:
     * `platform` is "Linux", `manufacturer` and `model` come from the machine's DMI data,
     * `version` from os-release; `uuid` stays the same for this installation.
     * @rejects never, by the host
     */
    getInfo(): Promise<DeviceInfo>;
  }

  type ConnectionType = 'none' | 'wifi' | '2g' | '3g' | '4g' | 'cellular' | 'unknown';

  /** @api tavolin.network */
  interface Network {
    /** The connection words by name. */
    readonly Connection: {
      readonly UNKNOWN: 'unknown'; readonly NONE: 'none'; readonly WIFI: 'wifi'; readonly CELL_2G: '2g';
      readonly CELL_3G: '3g'; readonly CELL_4G: '4g'; readonly CELL: 'cellular';
    };
    /** The latest connection word, null before the first answer. */
    readonly type: ConnectionType | null;
    /**
     * The connection: "none", "wifi", "2g", "3g", "4g", "cellular" or "unknown". Calls made
     * while one waits for its first answer all settle with that answer.
     * @rejects never, by the host
     */
    getInfo(): Promise<ConnectionType>;
    /**
     * Returns the function that stops `fn`; `fn(type)` runs on every change, and the
     * document gets "offline" and "online".
     */
    onChange(fn: (type: ConnectionType) => void): () => void;
  }

  interface Position {
    coords: {
      latitude: number;
      longitude: number;
      altitude: number;
      accuracy: number;
      altitudeAccuracy: number;
      heading: number;
      speed: number;
    };
    /** Milliseconds since 1970. */
    timestamp: number;
  }

  interface PositionOptions {
    enableHighAccuracy?: boolean;
    /** Milliseconds until the request rejects with code 3. */
    timeout?: number;
  }

  interface PositionErrorCodes {
    readonly PERMISSION_DENIED: 1;
    readonly POSITION_UNAVAILABLE: 2;
    readonly TIMEOUT: 3;
  }

  /** What navigator.geolocation hands its error callbacks. */
  interface CompatPositionError extends PositionErrorCodes {
    code: number;
    message: string;
  }

  /** @api tavolin.geolocation */
  interface Geolocation {
    /** The position-error codes. */
    readonly PositionError: PositionErrorCodes;
    /**
     * `{coords: {latitude, longitude, altitude, accuracy, altitudeAccuracy, heading, speed}, timestamp}`.
     * @rejects with a `code`: 1, location services off, permission denied or restricted, or
     * Info.json without `NSLocationWhenInUseUsageDescription` (the reason the user is asked
     * with; `NSLocationAlwaysUsageDescription` also does); 2, no
     * position (or a request of the same accuracy already waits for the first one); 3,
     * `timeout` milliseconds passed
     */
    getCurrentPosition(options?: PositionOptions): Promise<Position>;
    /**
     * Returns the watch's id; `onPosition(position)` runs on every update, `onError(error)` (a
     * `BridgeError` with the codes above) on every failure, and the watch goes on.
     */
    watchPosition(onPosition?: ((position: Position) => void) | null, onError?: ((error: BridgeError) => void) | null, options?: PositionOptions): string;
    /** Ends the watch. */
    clearWatch(id: string): void;
    /** At once: stops the position updates. */
    stop(): Promise<void>;
    /** The running watches: id to callback id. */
    readonly watches: Map<string, string | null>;
    /** `navigator.geolocation`'s shape, for code written against it. */
    readonly compat: GeolocationCompat;
  }

  /** @api tavolin.geolocation.compat */
  interface GeolocationCompat {
    /** As `navigator.geolocation.getCurrentPosition`: `error` gets `{code, message, PERMISSION_DENIED, POSITION_UNAVAILABLE, TIMEOUT}`. */
    getCurrentPosition(success: (position: Position) => void, error?: ((error: CompatPositionError) => void) | null, options?: PositionOptions): void;
    /** As `navigator.geolocation.watchPosition`; returns the watch's id. */
    watchPosition(success: (position: Position) => void, error?: ((error: CompatPositionError) => void) | null, options?: PositionOptions): string;
    /** As `navigator.geolocation.clearWatch`. */
    clearWatch(id: string): void;
  }

  /** @api tavolin.statusBar */
  interface StatusBar {
    /** Whether the bar is visible, null before the first answer. */
    readonly isVisible: boolean | null;
    /**
     * Whether the bar is visible (the module calls it at start-up); by then the document
     * element's `--tavolin-status-bar-height` holds how much of the page's top the bar covers,
     * and it follows every change.
     * @rejects never, by the host
     */
    ready(): Promise<boolean>;
    /** Returns the function that stops `fn`; `fn(visible)` on every change. */
    onVisibilityChange(fn: (visible: boolean) => void): () => void;
    /** Returns the function that stops `fn`; `fn({type: "tap"})` when the bar is tapped. */
    onTap(fn: (event: { type: 'tap' }) => void): () => void;
    /** At once: `true` lays the bar over the page's top, `false` puts it above the page. */
    overlaysWebView(on: boolean): Promise<void>;
    /** At once. */
    styleDefault(): Promise<void>;
    /** At once. */
    styleLightContent(): Promise<void>;
    /** At once; an unknown name is ignored. */
    backgroundColorByName(name: string): Promise<void>;
    /**
     * At once: "#RRGGBB". A text shorter than 7 characters or without "#" first is ignored; the
     * hex digits after the "#", as far as they go, are one number whose last six digits are
     * taken ("#FF000080" is (0, 0, 128)), always opaque.
     */
    backgroundColorByHexString(hex: string): Promise<void>;
    /** At once. */
    hide(): Promise<void>;
    /** At once. */
    show(): Promise<void>;
  }

  type RatingStatus = 'requested' | 'shown' | 'dismissed';

  /** @api tavolin.review */
  interface Review {
    /**
     * "requested", at once; `onStatus` gets "requested", then "shown" and "dismissed" if the
     * system shows its prompt (a newer call takes these over).
     * @rejects "This system has no in-app rating dialog": the system has no review prompt
     */
    rating(onStatus?: (status: RatingStatus) => void): Promise<'requested'>;
    /**
     * `null` once the store page (an `itms-apps:` link) is handed to the desktop; without an id,
     * the id is looked up from the bundle identifier.
     * @rejects the lookup failed: "The application could not be found in the store.", "The
     * server returned a 404 error", "An unknown server error occurred"; or the reason the
     * desktop could not open the page (most desktops have no application for the scheme)
     */
    launch(appStoreId?: string | number | null): Promise<null>;
  }

  type DatabaseLocation = 'docs' | 'libs' | 'nosync';

  interface OpenOptions {
    name: string;
    /** "docs" when left out. */
    location?: DatabaseLocation;
    /** Copies www/<name> to the database's place when no file is there yet. */
    createFromResource?: unknown;
  }

  /** A parameter; binary values are refused (send base64 text to `BLOBFROMBASE64(?)`). */
  type SqlValue = string | number | boolean | null;
  type SqlRow = Record<string, string | number | null>;

  interface StatementResult {
    rows: SqlRow[];
    rowsAffected: number;
    /** Only when rows changed. */
    insertId?: number;
  }

  /** An engine failure (code 5 syntax, 6 constraint, 4 disk full, 1 cannot be written, 0 other) or the service's text. */
  type SqlError = { code: number; message: string } | string;

  type BatchEntry =
    | { type: 'success'; result: StatementResult }
    | { type: 'error'; result: SqlError; error: SqlError };

  type BatchStatement = string | [string, SqlValue[]?] | { sql: string; params?: SqlValue[] };

  /** @api tavolin.sqlite */
  interface Sqlite {
    /** The class of the objects `open` answers. */
    readonly Database: DatabaseConstructor;
    /**
     * A `Database`; `location` is "docs" (default), "libs" or "nosync". A name that this page,
     * or an earlier page of the same window, opened in the same location and did not close
     * answers with its open connection.
     * @rejects "INTERNAL PLUGIN ERROR: open with database name missing" (no usable name, unknown
     * location), "INTERNAL PLUGIN ERROR: database already open" (open in another location, or
     * by no page of this window), "Unable to open DB: " and "Unable to open DB with key: "
     * (the file is no database), each followed by the engine's reason and the system's
     */
    open(options: OpenOptions | string): Promise<Database>;
    /**
     * "DB deleted".
     * @rejects "The database does not exist on that path", "INTERNAL PLUGIN ERROR: You must
     * specify database path", "INTERNAL PLUGIN ERROR: delete with no valid database path found",
     * "Unable to delete DB: " and the reason the file could not be removed (it stays open)
     */
    deleteDatabase(options: { name: string; location?: DatabaseLocation } | string): Promise<string>;
    /**
     * `value` as text.
     * @rejects never, by the host
     */
    echo(value: unknown): Promise<string>;
  }

  /** @api db */
  interface Database {
    /** The name it was opened under. */
    readonly name: string;
    /**
     * `{rows, rowsAffected, insertId}` (`insertId` only when rows changed).
     * @rejects `code` 5 (syntax, no such table), 6 (constraint), 4 (disk full), 1 (the database
     * cannot be written) or 0 (other) with the engine's `message`; "not authorized: '…' is
     * outside the app's database folders…" for an `ATTACH` or `VACUUM INTO` of a file outside
     * the "docs", "libs" and "nosync" folders (names resolve as the engine resolves them: against
     * the working folder, `file:` URIs too; `:memory:` and `''` stay allowed; `ATTACH` names its
     * file as a literal text); "INTERNAL PLUGIN ERROR: No such database, you must open it
     * first"; a `TypeError` for a binary parameter
     */
    executeSql(sql: string, params?: SqlValue[]): Promise<StatementResult>;
    /**
     * One entry per statement: `{type: "success", result}` or `{type: "error", result, error}`;
     * the statements run one after another, without a transaction. Long row sets come in parts
     * while the host still reads them, and the page module puts them together: the answer is the
     * same.
     * @rejects a `TypeError` for a binary parameter
     */
    sqlBatch(list: BatchStatement[]): Promise<BatchEntry[]>;
    /**
     * The results of the statements `fn` ran, in order. The transaction stays open while the
     * Promise `fn` returns is pending and while answered statements lead to further ones. Inside
     * `fn` use `tx`: a call on the database waits for the transaction, so awaiting one there
     * never ends.
     * @rejects the first failure: a statement's error, what `fn` threw or rejected with, or a
     * COMMIT's error; the transaction is then rolled back
     */
    transaction(fn: (tx: Transaction) => unknown): Promise<StatementResult[]>;
    /**
     * "DB closed".
     * @rejects "INTERNAL PLUGIN ERROR: Specified db was not open"
     */
    close(): Promise<string>;
  }

  /** @api tx */
  interface Transaction {
    /**
     * The statement's result.
     * @rejects with its own error; after a failure, later statements reject with that failure
     * without running; throws once the transaction has ended
     */
    executeSql(sql: string, params?: SqlValue[]): Promise<StatementResult>;
  }

  interface DatabaseConstructor {
    /** A database object for a name the host has open (`sqlite.open` makes them). */
    new (name: string): Database;
    readonly prototype: Database;
  }

  /** @api tavolin.dialogs */
  interface Dialogs {
    /**
     * 1, when the button is pressed.
     * @rejects never, by the host
     */
    alert(message: string, title?: string, button?: string): Promise<number>;
    /**
     * The 1-based index of the pressed button (`buttons` defaults to `['OK', 'Cancel']`; a text
     * is one button).
     * @rejects never, by the host
     */
    confirm(message: string, title?: string, buttons?: string[] | string): Promise<number>;
    /**
     * `{buttonIndex, input1}`: the 1-based index of the pressed button and the text entered (a
     * text as `buttons` is one button).
     * @rejects never, by the host
     */
    prompt(message: string, title?: string, buttons?: string[] | string, defaultText?: string): Promise<{ buttonIndex: number; input1: string | null }>;
    /** At once. */
    beep(times?: number): Promise<void>;
  }

  interface ToastOptions {
    message: string;
    /** "short" (2 s), "long" (4 s), or milliseconds. */
    duration?: 'short' | 'long' | string | number;
    /** Written exactly so. */
    position: 'top' | 'center' | 'bottom';
    addPixelsY?: number;
    /** Given back in the event. */
    data?: unknown;
    styling?: {
      opacity?: number;
      backgroundColor?: string;
      textColor?: string;
      textSize?: number;
      cornerRadius?: number;
      horizontalPadding?: number;
      verticalPadding?: number;
    };
  }

  interface ToastEvent {
    message: string;
    event: 'touch' | 'hide';
    data?: unknown;
  }

  /** @api tavolin.toast */
  interface Toast {
    /**
     * `undefined`, once the bubble is up; `onEvent({message, event: "touch"/"hide", data})`
     * later, once, for this show's own bubble: "hide" when its time ends or a newer bubble
     * replaces it.
     * @rejects "invalid position. valid options are 'top', 'center' and 'bottom'" (no options, or
     * a position not written exactly so)
     */
    show(options: ToastOptions, onEvent?: (event: ToastEvent) => void): Promise<void>;
    /**
     * `null`, as the bubble starts to fade.
     * @rejects never, by the host
     */
    hide(): Promise<null>;
  }

  type Text = string | null;
  type Files = string[] | null;

  interface ShareOptions {
    message?: Text;
    subject?: Text;
    files?: Files;
    url?: Text;
    iPadCoordinates?: Text;
  }

  interface MailOptions {
    message?: Text;
    subject?: Text;
    to?: string[] | null;
    cc?: string[] | null;
    bcc?: string[] | null;
    files?: Files;
  }

  /** @api tavolin.sharing */
  interface Sharing {
    /**
     * Whether a share sheet exists.
     * @rejects never, by the host
     */
    available(): Promise<boolean>;
    /**
     * Whether the share was completed.
     * @rejects "not available"
     */
    share(message?: Text, subject?: Text, files?: Files, url?: Text): Promise<boolean>;
    /**
     * `{completed, app}`: `app` names the target picked, or is "".
     * @rejects "not available"
     */
    shareWithOptions(options: ShareOptions): Promise<{ completed: boolean; app: string }>;
    /**
     * Whether that channel is available.
     * @rejects only for a failure other than "not available"
     */
    canShareVia(via: string): Promise<boolean>;
    /**
     * Whether mail can be sent.
     * @rejects only for a failure other than "not available"
     */
    canShareViaEmail(): Promise<boolean>;
    /**
     * `true` once posted; on this host, once the service's web page is handed to the browser
     * (whether the user then posts is not known).
     * @rejects "cancelled", "not available", the reason the desktop could not open the page
     */
    shareVia(via: string, message?: Text, subject?: Text, files?: Files, url?: Text): Promise<true>;
    /**
     * `true` once posted; on this host, once the service's web page is handed to the browser
     * (whether the user then posts is not known).
     * @rejects "cancelled", "not available", the reason the desktop could not open the page
     */
    shareViaTwitter(message?: Text, files?: Files, url?: Text): Promise<true>;
    /**
     * `true` once posted; on this host, once the service's web page is handed to the browser
     * (whether the user then posts is not known).
     * @rejects "cancelled", "not available", the reason the desktop could not open the page
     */
    shareViaFacebook(message?: Text, files?: Files, url?: Text): Promise<true>;
    /**
     * As `shareViaFacebook`; the message is put on the clipboard and `hint` shown.
     * @rejects "cancelled", "not available", the reason the desktop could not open the page
     */
    shareViaFacebookWithPasteMessageHint(message?: Text, files?: Files, url?: Text, hint?: Text): Promise<true>;
    /**
     * Whether the mail was sent (`false` when cancelled, saved or failed).
     * @rejects "not available", "invalid attachment" (a file that cannot be read)
     */
    shareViaEmail(mail: MailOptions): Promise<boolean>;
    /**
     * `true` once the message is handed to the desktop's text-message application as an
     * `sms:` link (whether it is then sent is not known); `phoneNumbers` are separated by commas.
     * @rejects "not available", the reason the desktop could not open the link
     */
    shareViaSMS(options: { message?: Text; subject?: Text; image?: Text } | string, phoneNumbers?: Text): Promise<boolean>;
    /**
     * `null`, when the hand-off is done.
     * @rejects "not available"
     */
    shareViaInstagram(caption?: Text, files?: Files): Promise<null>;
    /**
     * `null`, when the hand-off is done: the open-in menu closed, or a text handed to WhatsApp
     * as a `whatsapp:` link.
     * @rejects "not available", the reason the desktop could not open the link
     */
    shareViaWhatsApp(message?: Text, files?: Files, url?: Text, receiver?: { abid?: string; phone?: string } | null): Promise<null>;
    /**
     * `undefined`, once every image is saved; each file is sent alone, after the previous one
     * has answered.
     * @rejects some image was not saved: the error names each one ("image 2 (www/x.png): no
     * valid image was passed") and lists them in `failures` (`{index, file, detail}`); an empty
     * list rejects with "no valid image was passed"
     */
    saveToPhotoAlbum(files: string[]): Promise<void>;
    /** At once; nothing reads it on this host. */
    setIPadPopupCoordinates(coordinates: string): Promise<void>;
  }

  interface LinkEvent {
    event: string;
    data: { url: string; host: string; path: string; scheme: string; hash: string; params: Record<string, string> };
  }

  /** @api tavolin.universalLinks */
  interface UniversalLinks {
    /** The event of links that match no configured path: "didLaunchAppFromLink". */
    readonly DEFAULT_EVENT: 'didLaunchAppFromLink';
    /**
     * Returns the function that stops `fn`; `fn({event, data: {url, host, path, scheme, hash,
     * params}})` for each link of `event` ("didLaunchAppFromLink" by default). A link that
     * opened the app before any subscription reaches the listeners present when it arrives.
     */
    subscribe(eventName: string | null | undefined, fn: (event: LinkEvent) => void): () => void;
    /** At once; stops every listener of the event. */
    unsubscribe(eventName?: string | null): void;
  }

  /** @api tavolin.openURL */
  interface OpenURL {
    /**
     * Returns the function that stops `fn`; `fn(url)` for each URL that opens the app. A URL
     * that came before any subscriber waits for the first one.
     */
    subscribe(fn: (url: string) => void): () => void;
    /** Hands `url` to the subscribers: the global `handleOpenURL` that the host calls. */
    dispatch(url: string): void;
  }

  /** @api tavolin.launchScreen */
  interface LaunchScreen {
    /** At once. */
    show(): Promise<void>;
    /** At once. */
    hide(): Promise<void>;
  }

  /** @api tavolin.console */
  interface Console {
    /**
     * At once; values are written as JSON, or as `String()` gives them when JSON cannot (never
     * throws).
     */
    log(...values: unknown[]): Promise<void>;
    /** As `log`, at the level INFO. */
    info(...values: unknown[]): Promise<void>;
    /** As `log`, at the level WARN. */
    warn(...values: unknown[]): Promise<void>;
    /** As `log`, at the level ERROR. */
    error(...values: unknown[]): Promise<void>;
    /** At once: one line at `level` ("LOG", "INFO", "WARN", "ERROR", "DEBUG"). */
    logLevel(level: string, message: unknown): Promise<void>;
    /** Copies the page's own `console` lines to the host's log too. */
    attach(): void;
  }
}

declare var tavolin: Tavolin.Api;

interface Window {
  /**
   * Called by the host with each URL that opens the app, when the HandleOpenURL service is
   * mapped; the page module sets it to `tavolin.openURL.dispatch`.
   */
  handleOpenURL?: (url: string) => void;
  /** True in a run of `tavolin run --self-test`, set before the page's scripts run. */
  readonly TVL_SELF_TEST?: boolean;
}

interface DocumentEventMap {
  deviceready: CustomEvent;
  pause: CustomEvent;
  resume: CustomEvent;
  resign: CustomEvent;
  active: CustomEvent;
}
