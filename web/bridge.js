// @ts-check
// The bridge between the page's scripts and the app: every name they share, with its type.
// The app (platform/web/*.cpp, in EM_JS code) reaches each one as `Module.lvName`; the page's
// scripts reach them only through this module's `shared`, never through `Module` itself
// (web/test/lint.mjs checks both sides against the list below). Besides, the names the page's
// scripts share with the service worker (cache names, messages) live here too.
//
// Adding a shared name: declare it in `Shared` below, with its type and a line saying who sets
// it and who reads it; set or read it in a script as `shared.lvName`, in the app's EM_JS code
// as `Module.lvName`. A name only the tests read belongs under the test hooks (`testHooks`).
//
// This module keeps no state of its own: it is bundled both into the page's loader (inline in
// index.html) and into the app's script (web/runtime.js), and everything they share lives on
// the one `Module` object.

/**
 * A file of the site under its published (hashed) name.
 * @typedef {object} PublishedFile
 * @property {string} url where the site serves it
 * @property {number} size its bytes
 * @property {string[]} [names] for a resource package: the resources it brings
 */
/** @typedef {Record<string, PublishedFile>} PublishedFiles */

/**
 * A start-screen picture the page decodes for the app.
 * @typedef {object} PageImage
 * @property {{width: number, height: number, data: Uint8Array}} [pixels] RGBA, row by row, once decoded
 * @property {Promise<void>} [done] settles when the decode has ended, either way
 * @property {() => void} [resolve] settles `done`
 */

/**
 * The app's sounds on the browser's audio graph (web/audio.js), driven by the web audio device
 * (platform/web/web_audio.cpp).
 * @typedef {import("./audio.js").AudioGraph} AudioGraph
 */

/** @typedef {"asking" | "waiting" | "holding" | "handed over"} TabState */

/**
 * What the page shows of its own accord, in the app's words (the app's PlatformTexts; the
 * session's line goes to the audio device instead).
 * @typedef {object} PageTexts
 * @property {string} openInOtherTab a later tab's notice
 * @property {string} openHere its button
 * @property {string} cannotLoad the loading screen's line when a start's files do not come
 * @property {string} retry its button
 * @property {string} waitingForSettings the loading screen's line while the kept settings are
 *   slow to be read (said before the app runs: the words its last run handed over)
 */

/**
 * The names the page and the app share on `Module`. "page" is the page's scripts, "app" the
 * app's EM_JS code.
 * @typedef {object} Shared
 * @property {PublishedFiles} [lvFiles] the site's files by name (loader; page, tests)
 * @property {string} [lvBuild] this page's build, as the service worker knows it (loader; page, tests)
 * @property {number} [lvDensity] the density whose images the page loads, 1 to 3 (loader; page)
 * @property {(key: string) => string} [lvVariant] the rendering of a resource for that density (loader; page)
 * @property {Promise<Array<[string, Uint8Array]>>} [lvFirstFiles] the first screen's files as [path, bytes] (loader; page)
 * @property {Record<string, PageImage> | null} [lvPageImages] the pictures the page decodes, by path; null once the app has let go of them (loader; app)
 * @property {() => void} [lvDecoderEnd] ends the page's decoder (loader; app)
 * @property {(() => void) | null} [lvWake] ends the app's wait for the page (app; page)
 * @property {number} [lvBackRequests] back key presses asked for, taken by the app (page: askBack; app)
 * @property {number} [lvStopRequests] the lock screen's stop presses, taken by the app (page: askStop; app)
 * @property {(persisted: boolean) => void} [lvPageLeaving] the page is being left; persisted: the browser keeps it to show it again (app; page)
 * @property {boolean} [lvLeaving] the app is leaving the page by going back (app; page)
 * @property {boolean} [lvWakeWanted] the app wants the screen kept on (app; page)
 * @property {() => void} [lvApplyWakeLock] takes or lets go of the screen wake lock as wanted (page; app)
 * @property {(path: string) => Promise<boolean>} [lvReadKept] reads the kept copy into the preference folder before the app starts, waiting as long as IndexedDB takes; false when it could not be read (page: keptcopy.js; app)
 * @property {() => boolean} [lvReadKeptAgain] after a first read that failed: whether a later one has brought the kept copy; starts one when none runs (page; app)
 * @property {() => void} [lvPersist] copies the preference folder to IndexedDB, in the tab that holds the app (page; app)
 * @property {boolean} [lvPersistFailed] the latest copy failed, known when its transaction ended (page; app)
 * @property {string} [lvPreferencePath] the preference folder, once read (page; tests)
 * @property {TabState} [lvTabState] this tab and the app's lock (page; tests)
 * @property {boolean} [lvMoveRequested] another tab asks for the app (page; app)
 * @property {() => void} [lvHandedOver] the app has left and saved for another tab (page; app)
 * @property {(name: string) => boolean} [lvComing] whether a resource is on its way in a package (page; app)
 * @property {Promise<void> | null} [lvRest] the background packages, null once they are here (page; app)
 * @property {() => void} [lvLoadRest] starts loading them (page; app)
 * @property {() => Promise<void>} [lvSqliteLoad] fetches SQLite's code, kept apart from the app's, if not yet; settles once it is in (loader; app)
 * @property {boolean} [lvSqliteReady] SQLite's code is in (loader; app)
 * @property {() => void} [lvFrameShown] the app has presented a frame (page; app)
 * @property {(name: string) => void} [lvScreenShown] the app shows the screen of that name (page; app)
 * @property {(texts: PageTexts) => void} [lvSetTexts] the app hands over the page's texts (page; app)
 * @property {(running: boolean) => void} [lvSessionRunning] a session or introduction runs or has ended (page; app)
 * @property {(url: string) => void} [lvKeepOffline] keeps a file for offline use (page; app)
 * @property {(top: string, bottom: string) => void} [lvEdgeColours] the colours ("#rrggbb") of the shown screen's top and bottom edges as drawn, for the page around the canvas (page; app)
 * @property {AudioGraph} [lvAudio] the audio graph (page; app)
 * @property {Array<[string, number, number]>} [lvA11yQueue] a screen reader's actions for the app: [id, action, value] (page; app)
 * @property {() => number} [lvReducedMotion] 1 when the browser asks for reduced motion (page; app)
 * @property {(json: string, scale: number, left: number, top: number) => void} [lvA11yMirror] mirrors the semantics tree (page; app)
 * @property {(text: string) => void} [lvA11yAnnounce] says a text in the live region (page; app)
 * @property {(tag: string) => void} [lvA11yLanguage] the app's language for <html lang> (page; app)
 * @property {boolean} [lvTestHooks] the tests' flag is on: the hooks below are kept (page; app)
 * @property {number} [lvFrames] test hook: frames presented (page)
 * @property {number} [lvPageDecoded] test hook: page-decoded pictures the app took (app)
 * @property {number} [lvLastPersist] test hook: when the latest copy to IndexedDB ended (page)
 * @property {number} [lvKeptReadMs] test hook: how long the first read of the kept copy took (page)
 * @property {boolean} [lvRestPending] test hook: the background packages are still on their way (page)
 * @property {string[]} [lvFirstNames] test hook: the first screen's files the page fetched (loader)
 * @property {number} [lvSqliteEarlyCalls] test hook: SQLite's functions called before its code had come (loader)
 * @property {A11yStats} [lvA11yStats] test hook: the mirror's cost (app, page)
 * @property {string | null} [lvA11yFocus] test hook: the id of the element the app's focus is on (page)
 */

/**
 * @typedef {object} A11yStats
 * @property {number} checks frames whose tree was looked at
 * @property {number} checkMs time spent looking
 * @property {number} changes trees mirrored
 * @property {number} changeMs time spent mirroring
 * @property {number} maxChangeMs the longest
 * @property {number} jsMs of that, in the page's script
 */

/**
 * What the page's scripts use of emscripten's own Module object.
 * @typedef {object} EmscriptenModule
 * @property {HTMLCanvasElement} [canvas]
 * @property {(text: string) => void} [print]
 * @property {(text: string) => void} [printErr]
 * @property {Array<() => void>} [preRun]
 * @property {(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => object} [instantiateWasm]
 * @property {() => void} [onRuntimeInitialized]
 */

/** @returns {Shared & EmscriptenModule} */
function moduleObject() {
  const scope = /** @type {{Module?: Shared & EmscriptenModule}} */ (/** @type {unknown} */ (globalThis));
  scope.Module ??= {};
  return scope.Module;
}

/**
 * Emscripten's Module: created by the page's loader before the app's script, which takes it.
 * Not evaluated in the service worker, which imports only the names below it.
 */
export const shared = /* @__PURE__ */ moduleObject();

/**
 * The flag the tests set (a cookie their server sends): only then do the page and the app keep
 * what only the tests read.
 */
export const testHooks = /* @__PURE__ */ testHooksFlag();
function testHooksFlag() {
  return typeof document !== "undefined" && /(?:^|;\s*)lumivara-test-hooks=1(?:;|$)/.test(document.cookie);
}

/**
 * Ends the app's wait for the page now.
 */
export function wakeApp() {
  if (shared.lvWake) shared.lvWake();
}

/**
 * Ends the app's wait once the current event has been handled (SDL's own listeners, which run
 * after the page's capturing ones, queue what the event means to the app).
 */
export function wakeAppSoon() {
  setTimeout(wakeApp, 0);
}

/**
 * The back key, as the back gesture or Escape on the mirror ask for it.
 */
export function askBack() {
  shared.lvBackRequests = (shared.lvBackRequests || 0) + 1;
  wakeApp();
}

/**
 * The lock screen's stop button (Media Session): a session ends as by its cancel button.
 */
export function askStop() {
  shared.lvStopRequests = (shared.lvStopRequests || 0) + 1;
  wakeApp();
}

/**
 * Emscripten's file system, as far as the page uses it.
 * @typedef {object} FileSystem
 * @property {(path: string) => void} mkdirTree
 * @property {(path: string, data: Uint8Array) => void} writeFile
 * @property {(path: string) => Uint8Array} readFile
 * @property {(path: string) => string[]} readdir
 * @property {(path: string) => {mode: number, mtime: Date}} stat
 * @property {(path: string, atime: number, mtime: number) => void} utime
 * @property {(mode: number) => boolean} isDir
 * @property {(path: string) => {path: string}} lookupPath
 */

/**
 * Emscripten's runtime, which the app's script defines as globals of its own: only there, and
 * only once it runs.
 * @typedef {object} Runtime
 * @property {FileSystem} FS
 * @property {(id: string) => void} addRunDependency
 * @property {(id: string) => void} removeRunDependency
 */
/** @returns {Runtime} */
export function runtime() {
  return /** @type {Runtime} */ (/** @type {unknown} */ (globalThis));
}

// --- The page and its service worker ------------------------------------------------------------

/** Every cache of the app's starts with this; the service worker drops those it no longer needs. */
export const CACHE_PREFIX = "lumivara-";
/** One cache per build for its files (the page, its code, its resources). */
export const APP_CACHE_PREFIX = CACHE_PREFIX + "app-";
/** @param {string} build */
export const appCache = (build) => APP_CACHE_PREFIX + build;
/**
 * The sounds, of every build: each under its address with the version of its content
 * (sounds/NAME?v=VERSION), so a build that did not change a sound finds it kept.
 */
export const SOUND_CACHE = CACHE_PREFIX + "sounds";
/** The service worker's own records: which build each page runs, each build's sounds. */
export const META_CACHE = CACHE_PREFIX + "meta";

/** A page tells its service worker which build it runs: {lumivara: MESSAGE_HELLO, build}. */
export const MESSAGE_HELLO = "hello";
/** A page is idle: a new build's waiting worker may take over ({lumivara: MESSAGE_IDLE}). */
export const MESSAGE_IDLE = "idle";

// --- The page's texts ---------------------------------------------------------------------------

/**
 * The texts the app last handed over in this browser, kept in localStorage for the page's
 * notices before (or without) the app: a later tab's, a start whose files do not come.
 */
export const TEXTS_KEPT = "lumivara-texts";
/**
 * Those of the kept texts that are there (none before the app has run here).
 * @param {() => {getItem(key: string): string | null}} storage localStorage, which may throw
 * @returns {Partial<PageTexts>}
 */
export function keptTexts(storage) {
  /** @type {Partial<PageTexts>} */
  const texts = {};
  try {
    const kept = JSON.parse(storage().getItem(TEXTS_KEPT) || "null");
    if (kept && typeof kept === "object") {
      /** @type {Array<keyof PageTexts>} */
      const names = ["openInOtherTab", "openHere", "cannotLoad", "retry", "waitingForSettings"];
      names.forEach((name) => { if (typeof kept[name] === "string" && kept[name]) texts[name] = kept[name]; });
    }
  } catch (e) { /* none kept, or no storage */ }
  return texts;
}
