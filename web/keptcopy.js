// @ts-check
// The kept copy of the preference folder in IndexedDB: read once before the app starts (as
// long as IndexedDB takes to answer), written after each save by the tab that holds the app.
//
// The app's files live in the page's memory; IndexedDB keeps them past the tab. The database
// has emscripten's IDBFS layout (a database named by the folder, one store of entries
// {timestamp, mode, contents} keyed by path), so settings kept by earlier builds are read, but
// the page reads and writes it itself:
// - a copy is one transaction that first checks that the kept copy is still one this tab read
//   or wrote, entry by entry, and writes nothing when another tab has written since (that tab
//   holds the app now; this one is told through `onOvertaken`);
// - the copy's outcome is known when its transaction ends, an aborted one (how browsers report
//   an exceeded quota) included, and the app is woken to say it;
// - a first read is waited for however long it takes, and the loading screen says so after
//   3 s; a read that fails is tried again, and after a few tries the app starts without it,
//   writing nothing until a later read has brought it (readAgain).
import {runtime, shared, testHooks, wakeApp} from "./bridge.js";

const STORE = "FILE_DATA";
const VERSION = 21;
/** Tries of the first read before the app starts without the kept copy, and the pause between. */
const FIRST_READ_TRIES = 3, RETRY_PAUSE_MS = 1000;
/** How long the loading screen shows only its picture before it says that it waits. */
const SAY_WAITING_AFTER_MS = 3000;

/**
 * An entry as IDBFS keeps it: a folder has no contents.
 * @typedef {{timestamp: Date, mode: number, contents?: Uint8Array}} Entry
 */

/** @type {string | null} */
let folder = null;
/** @type {Promise<IDBDatabase> | null} */
let opened = null;
/**
 * The kept copy as this tab knows it: each entry's path and time, as read or last written;
 * null while it has not been read.
 * @type {Map<string, number> | null}
 */
let known = null;
let writer = false;
/** Whether no other tab can hold the app meanwhile (see setWriter). */
let sole = false;
let warned = false, readWarned = false;
/**
 * The copies under way, in the order they were made: what each leaves kept once it completes.
 * @type {Array<Map<string, number>>}
 */
const underWay = [];
/** @type {Promise<boolean> | null} */
let reading = null;
/** @type {() => void} */
let overtaken = () => {};
/** @type {string} */
let waitingText = "";
/** @type {HTMLElement | null} */
let waitingLine = null;

shared.lvPersistFailed = false;

/**
 * Whether this tab may write the kept copy: only while it holds the app (set by the tabs'
 * coordination; a tab that has handed the app over writes nothing, ever).
 * @param {boolean} on
 * @param {boolean} [alone] no other tab can hold the app while this one does (a Web Lock):
 *   its copies need not check the kept copy first
 */
export function setWriter(on, alone = false) {
  writer = on;
  sole = on && alone;
}

/**
 * Called once a copy finds that another tab has written the kept copy since this one read it.
 * @param {() => void} fn
 */
export function onOvertaken(fn) { overtaken = fn; }

/**
 * The line the loading screen shows while the first read waits, in the app's words.
 * @param {string} text
 */
export function setWaitingText(text) {
  waitingText = text;
  if (waitingLine) waitingLine.textContent = text;
}

/** @returns {Promise<IDBDatabase>} */
function database() {
  if (opened) return opened;
  const name = /** @type {string} */ (folder);
  opened = new Promise((resolve, reject) => {
    /** @type {IDBOpenDBRequest} */
    let request;
    try {
      request = indexedDB.open(name, VERSION);
    } catch (e) {
      reject(e);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const store = db.objectStoreNames.contains(STORE)
        ? /** @type {IDBTransaction} */ (request.transaction).objectStore(STORE)
        : db.createObjectStore(STORE);
      if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", {unique: false});
    };
    request.onsuccess = () => {
      const db = request.result;
      // Closed by the browser (storage cleared) or by a newer page: the next use opens it anew.
      const forget = () => { if (opened === mine) opened = null; };
      db.onclose = forget;
      db.onversionchange = () => { db.close(); forget(); };
      resolve(db);
    };
    request.onerror = (e) => {
      e.preventDefault();
      reject(request.error);
    };
  });
  const mine = opened;
  mine.catch(() => { if (opened === mine) opened = null; });
  return mine;
}

/**
 * The kept entries, by path.
 * @returns {Promise<Map<string, Entry>>}
 */
async function readEntries() {
  const db = await database();
  return new Promise((resolve, reject) => {
    const t = db.transaction([STORE], "readonly");
    /** @type {Map<string, Entry>} */
    const entries = new Map();
    const cursor = t.objectStore(STORE).openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) return;
      const entry = /** @type {Entry} */ (c.value);
      if (entry && entry.timestamp instanceof Date) entries.set(String(c.key), entry);
      c.continue();
    };
    t.oncomplete = () => resolve(entries);
    t.onabort = () => reject(t.error || new Error("the read was aborted"));
  });
}

/**
 * Puts the kept entries into the folder (folders before their files), each with its time.
 * @param {Map<string, Entry>} entries
 */
function putEntries(entries) {
  const fs = runtime().FS;
  const root = /** @type {string} */ (folder);
  /** @type {Map<string, number>} */
  const times = new Map();
  [...entries.keys()].sort().forEach((path) => {
    const entry = /** @type {Entry} */ (entries.get(path));
    const time = entry.timestamp.getTime();
    times.set(path, time);
    // Only what lies in the folder: the database is the folder's alone.
    if (path !== root && !path.startsWith(root + "/")) return;
    if (fs.isDir(entry.mode)) {
      fs.mkdirTree(path);
    } else if (entry.contents) {
      fs.writeFile(path, entry.contents);
    } else {
      return;
    }
    fs.utime(path, time, time);
  });
  return times;
}

/** @returns {Promise<boolean>} whether the kept copy is in the folder now */
async function readOnce() {
  try {
    known = putEntries(await readEntries());
    return true;
  } catch (e) {
    if (!readWarned) console.warn("the settings kept in IndexedDB could not be read:", e);
    readWarned = true;
    return false;
  }
}

/**
 * The first read, before the app starts: waited for however long IndexedDB takes, tried
 * again a few times when it fails. False: the app starts without it (see readAgain).
 * @param {string} path the preference folder
 * @returns {Promise<boolean>}
 */
export async function readKept(path) {
  const fs = runtime().FS;
  fs.mkdirTree(path);
  // The name IDBFS gave the folder's database: its absolute path, without a trailing slash.
  folder = fs.lookupPath(path).path;
  shared.lvPreferencePath = path;
  const started = Date.now();
  const waiting = setTimeout(sayWaiting, SAY_WAITING_AFTER_MS);
  let read = false;
  for (let tries = 0; !read && tries < FIRST_READ_TRIES; ++tries) {
    if (tries) await new Promise((r) => setTimeout(r, RETRY_PAUSE_MS));
    read = await readOnce();
  }
  clearTimeout(waiting);
  if (waitingLine) waitingLine.remove();
  waitingLine = null;
  if (testHooks) shared.lvKeptReadMs = Date.now() - started;
  return read;
}

/** The loading screen says that it waits for the kept settings. */
function sayWaiting() {
  const loading = document.getElementById("loading");
  if (!loading || waitingLine) return;
  waitingLine = document.createElement("p");
  waitingLine.id = "loading-wait";
  waitingLine.setAttribute("role", "status");
  waitingLine.textContent = waitingText;
  loading.appendChild(waitingLine);
}

/**
 * After a first read that failed: whether a later read has brought the kept copy into the
 * folder; starts one when none is under way. The app lets go of its file meanwhile.
 * @returns {boolean}
 */
export function readAgain() {
  if (known) return true;
  if (!folder) return false;
  if (!reading) {
    reading = readOnce().then((read) => {
      reading = null;
      if (read) wakeApp();
      return read;
    });
  }
  return false;
}

/**
 * The folder's files and folders as they are now, by path, with their times.
 * @returns {Map<string, {time: number, mode: number}>}
 */
function localEntries() {
  const fs = runtime().FS;
  /** @type {Map<string, {time: number, mode: number}>} */
  const found = new Map();
  const walk = (/** @type {string} */ dir) => fs.readdir(dir).forEach((name) => {
    if (name === "." || name === "..") return;
    const path = dir + "/" + name;
    const stat = fs.stat(path);
    found.set(path, {time: stat.mtime.getTime(), mode: stat.mode});
    if (fs.isDir(stat.mode)) walk(path);
  });
  walk(/** @type {string} */ (folder));
  return found;
}

/**
 * @param {Map<string, number>} a
 * @param {Map<string, number>} b
 */
const same = (a, b) => a.size === b.size && [...a].every(([path, time]) => b.get(path) === time);

/**
 * @param {unknown} why
 */
function failed(why) {
  shared.lvPersistFailed = true;
  if (!warned) {
    warned = true;
    console.warn("settings not kept in IndexedDB:", why);
  }
}

/**
 * A copy: what differs from the kept copy this tab knows, in one transaction. Every request is
 * made at once: a page being closed has its copy under way before it goes. Copies do not wait
 * for each other: the browser runs their transactions in the order they were made.
 *
 * A tab that holds the app alone (a Web Lock) writes and commits at once, so that the browser
 * ends the transaction without the page: a closing page's last copy, the one with its session
 * credited, is then kept although the page is gone before the transaction ends (a transaction
 * that waits for one of the page's callbacks is aborted with the page, and with it every one
 * made after it).
 *
 * Otherwise the transaction first checks, entry by entry, that the kept copy is one this tab
 * made or read (the one it knows, or what a copy of its own still under way leaves) and
 * writes nothing when it is not; a check that fails aborts the transaction, which undoes the
 * writes made after it.
 * @param {Map<string, {time: number, mode: number}>} local
 * @returns {Promise<"kept" | "overtaken">}
 */
async function copyOnce(local) {
  const base = /** @type {Map<string, number>} */ (known);
  const accepted = [base, ...underWay];
  /** @type {Map<string, number>} */
  const now = new Map([...local].map(([path, l]) => [path, l.time]));
  underWay.push(now);
  const fs = runtime().FS;
  /** @type {Array<[string, Entry]>} */
  const changed = [];
  local.forEach((l, path) => {
    if (base.get(path) === l.time) return;
    /** @type {Entry} */
    const entry = {timestamp: new Date(l.time), mode: l.mode};
    if (!fs.isDir(l.mode)) entry.contents = fs.readFile(path);
    changed.push([path, entry]);
  });
  /** @type {Set<string>} */
  const gone = new Set();
  accepted.forEach((m) => m.forEach((_, path) => { if (!now.has(path)) gone.add(path); }));
  const ended = () => underWay.splice(underWay.indexOf(now), 1);
  try {
    const db = await database();
    return await new Promise((resolve, reject) => {
      const t = db.transaction([STORE], "readwrite");
      const store = t.objectStore(STORE);
      let conflict = false;
      const checked = !sole;
      const keys = checked ? store.getAllKeys() : null, values = checked ? store.getAll() : null;
      if (keys && values) values.onsuccess = () => {
        /** @type {Map<string, number>} */
        const kept = new Map();
        keys.result.forEach((key, i) => {
          const entry = /** @type {Entry} */ (values.result[i]);
          if (entry && entry.timestamp instanceof Date) kept.set(String(key), entry.timestamp.getTime());
        });
        if (!accepted.some((m) => same(kept, m))) {
          conflict = true;
          t.abort();
        }
      };
      /** @type {unknown} */
      let refused = null;
      try {
        changed.forEach(([path, entry]) => store.put(entry, path));
        gone.forEach((path) => store.delete(path));
        // (Browsers without commit() end it once the requests are done, the page alive.)
        if (!checked && t.commit) t.commit();
      } catch (e) {
        // A write refused at once (or the transaction ended already): nothing of it is kept.
        refused = e;
        try { t.abort(); } catch (over) { /* aborted already */ }
      }
      t.oncomplete = () => {
        known = now;
        resolve("kept");
      };
      t.onabort = () => {
        if (conflict) resolve("overtaken");
        else reject(t.error || refused || new Error("the copy was aborted"));
      };
    });
  } finally {
    ended();
  }
}

/**
 * Copies the folder to IndexedDB, in the background, when it differs from what is kept or on
 * its way there. Nothing is written by a tab that does not hold the app, nor before the kept
 * copy has been read.
 */
export function copyKept() {
  if (!folder || !known || !writer) return;
  const local = localEntries();
  const times = new Map([...local].map(([path, l]) => [path, l.time]));
  const latest = underWay.length ? underWay[underWay.length - 1] : known;
  if (same(times, latest)) {
    if (!underWay.length) {
      shared.lvPersistFailed = false;
      if (testHooks) shared.lvLastPersist = Date.now();
    }
    return;
  }
  copyOnce(local).then((outcome) => {
    if (outcome === "overtaken") {
      if (writer) {
        writer = false;
        console.warn("another tab has written the settings kept in IndexedDB: this one leaves them");
        overtaken();
      }
    } else {
      shared.lvPersistFailed = false;
    }
  }, failed).then(() => {
    if (testHooks) shared.lvLastPersist = Date.now();
    // The app says a failure on the screen it shows.
    wakeApp();
  });
}

/** Whether no copy is under way. */
export const copyIdle = () => !underWay.length;

shared.lvReadKept = readKept;
shared.lvReadKeptAgain = readAgain;
shared.lvPersist = copyKept;
