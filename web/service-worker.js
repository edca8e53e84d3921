// @ts-check
/// <reference lib="webworker" />
// Offline use, and updates that never pull a file from under a page that runs:
// - Each build keeps its files in a cache of its own (the page, its code, its resources,
//   kept at install; the page adds its density's images); files under hashed names come from
//   the caches for good, the page from its build's cache, the rest from the network when it
//   answers.
// - A new build's worker installs beside the running one and waits: it takes over at the next
//   start, when no page of the old build is left, or earlier when a page says it is idle
//   (web/offline.js). A build's files are dropped only once no page that runs it is left.
// - Sounds are kept in one cache under their address and the version of their content, so a
//   new build that did not change a sound finds it kept; the session's gongs at install, any
//   other sound (music, the spoken introductions) the first time a page asks for it, in one
//   download however many byte ranges a media element asks for meanwhile.
import {APP_CACHE_PREFIX, CACHE_PREFIX, META_CACHE, MESSAGE_HELLO, MESSAGE_IDLE, SOUND_CACHE,
        appCache} from "./bridge.js";

const sw = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
const build = LUMIVARA_SERVICE_WORKER;
const APP_CACHE = appCache(build.build);
// Not the page's own icon (icons/icon-32.png) nor the manifest's first (icons/icon-192.png):
// the browser has just fetched them, and a second fetch here would load them twice on a first
// visit; they are kept the next time, passing through.
const APP_FILES = ["./", "index.html", "manifest.webmanifest", "icons/icon-512.png", ...build.appFiles];
const HASHED = new Set(build.hashed);
/** @param {string} path */
const isHashed = (path) => /\.[0-9a-f]{8}\./.test(path);
/** @param {string} path */
const isPage = (path) => path === "" || path === "index.html";
const scope = () => sw.registration.scope;

// --- The worker's records ------------------------------------------------------------------------
/**
 * What the worker of each build records for the others: which build each page runs, and each
 * installed build's sounds and order (a later build's files are never dropped by an earlier
 * worker: it may be waiting).
 * @typedef {{clients: Record<string, string>, builds: Record<string, {installed: number, sounds: Record<string, string>}>}} Records
 */
const RECORDS = "records.json";
/** @returns {Promise<Records>} */
async function readRecords() {
  try {
    const kept = await (await caches.open(META_CACHE)).match(scope() + RECORDS);
    if (kept) {
      const r = await kept.json();
      if (r && typeof r.clients === "object" && typeof r.builds === "object") return r;
    }
  } catch (e) { /* none yet, or unreadable: started afresh */ }
  return {clients: {}, builds: {}};
}
// One change at a time: two messages arriving together must not lose each other's record.
let recordsQueue = Promise.resolve();
/**
 * @param {(r: Records) => void} change
 * @returns {Promise<Records>}
 */
function changeRecords(change) {
  /** @type {Promise<Records>} */
  const done = recordsQueue.then(async () => {
    const r = await readRecords();
    change(r);
    await (await caches.open(META_CACHE)).put(scope() + RECORDS, new Response(JSON.stringify(r),
      {headers: {"Content-Type": "application/json"}}));
    return r;
  });
  recordsQueue = done.then(() => {}, () => {});
  return done;
}

// --- Sounds --------------------------------------------------------------------------------------
/**
 * Where a sound of this build is kept: its address with its version; null for a name this
 * build does not have.
 * @param {string} path "sounds/NAME"
 */
function soundKey(path) {
  const version = build.sounds[path.slice("sounds/".length)];
  return version ? scope() + path + "?v=" + version : null;
}

/**
 * One download of a whole sound, whose bytes the answers to its requests are cut from as they
 * arrive; kept in the cache once complete.
 */
class Download {
  /**
   * @param {string} url
   * @param {string} key
   */
  constructor(url, key) {
    /** @type {Uint8Array[]} */
    this.parts = [];
    this.received = 0;
    /** @type {number | null} */
    this.total = null;
    this.type = "audio/mpeg";
    this.failed = false;
    this.complete = false;
    /** @type {Array<() => void>} */
    this.waiting = [];
    /** @type {Promise<void>} */
    this.started = new Promise((resolve) => { this.startedResolve = resolve; });
    /** @type {Promise<Response | null>} */
    this.done = this.run(url, key);
  }
  /** @param {string} url @param {string} key */
  async run(url, key) {
    try {
      const response = await fetch(url);
      if (!response.ok || !response.body) throw new Error(url + ": " + response.status);
      const length = Number(response.headers.get("Content-Length"));
      this.total = response.headers.get("Content-Encoding") || !length ? null : length;
      this.type = response.headers.get("Content-Type") || this.type;
      if (this.startedResolve) this.startedResolve();
      const reader = response.body.getReader();
      for (;;) {
        const part = await reader.read();
        if (part.done) break;
        this.parts.push(part.value);
        this.received += part.value.byteLength;
        this.wake();
      }
      this.total = this.received;
      this.complete = true;
      this.wake();
      const whole = new Response(new Blob(/** @type {BlobPart[]} */ (this.parts), {type: this.type}),
                                 {headers: {"Content-Type": this.type, "Content-Length": String(this.received)}});
      await (await caches.open(SOUND_CACHE)).put(key, whole.clone());
      return whole;
    } catch (e) {
      console.warn("not kept:", url, e);
      this.failed = true;
      if (this.startedResolve) this.startedResolve();
      this.wake();
      return null;
    } finally {
      downloads.delete(key);
    }
  }
  wake() {
    const waiting = this.waiting;
    this.waiting = [];
    waiting.forEach((f) => f());
  }
  /** @returns {Promise<void>} */
  more() {
    return new Promise((resolve) => this.waiting.push(resolve));
  }
  /**
   * The bytes from `start` to `end` (inclusive), as they arrive.
   * @param {number} start
   * @param {number} end
   * @returns {ReadableStream<Uint8Array>}
   */
  bytes(start, end) {
    let at = start;
    return new ReadableStream({
      pull: async (controller) => {
        for (;;) {
          if (at > end) { controller.close(); return; }
          // The part that holds byte `at`, if it has arrived.
          let offset = 0;
          for (const part of this.parts) {
            if (at < offset + part.byteLength) {
              const piece = part.subarray(at - offset, Math.min(part.byteLength, end + 1 - offset));
              at += piece.byteLength;
              controller.enqueue(piece);
              return;
            }
            offset += part.byteLength;
          }
          if (this.failed) { controller.error(new Error("the download failed")); return; }
          if (this.complete) { controller.close(); return; }
          await this.more();
        }
      },
    });
  }
}
/** @type {Map<string, Download>} */
const downloads = new Map();

/**
 * A sound the page asks for: from the cache when kept, else from its one download.
 * @param {FetchEvent} event
 * @param {string} path
 */
async function sound(event, path) {
  const key = soundKey(path);
  // A name this build does not have: the network's answer, unkept.
  if (!key) return fetch(event.request);
  const range = event.request.headers.get("range");
  const kept = await caches.match(key);
  if (kept) return range ? rangeOf(kept, range) : kept;
  let download = downloads.get(key);
  if (!download) {
    download = new Download(new URL(path, scope()).href, key);
    downloads.set(key, download);
  }
  event.waitUntil(download.done);
  await download.started;
  if (download.failed) return fetch(event.request);
  const total = download.total;
  if (!range) {
    if (total === null) return (await download.done) || fetch(event.request);
    return new Response(download.bytes(0, total - 1), {status: 200, headers: {
      "Content-Type": download.type, "Content-Length": String(total), "Accept-Ranges": "bytes"}});
  }
  // Without the length beforehand a range is cut from the whole once it is here.
  if (total === null) {
    const whole = await download.done;
    return whole ? rangeOf(whole, range) : fetch(event.request);
  }
  const asked = parseRange(range, total);
  if (!asked) return new Response(null, {status: 416, headers: {"Content-Range": `bytes */${total}`}});
  const [start, end] = asked;
  return new Response(download.bytes(start, end), {status: 206, headers: {
    "Content-Type": download.type, "Content-Range": `bytes ${start}-${end}/${total}`,
    "Content-Length": String(end - start + 1), "Accept-Ranges": "bytes"}});
}

/**
 * A "bytes=" range within a body of `size` bytes as [first, last], or null when it asks for
 * nothing there.
 * @param {string} range
 * @param {number} size
 * @returns {[number, number] | null}
 */
function parseRange(range, size) {
  const m = /^bytes=(\d*)-(\d*)$/.exec(range.trim());
  if (!m || (m[1] === "" && m[2] === "")) return null;
  let start = m[1] !== "" ? Number(m[1]) : 0;
  let end = m[2] !== "" ? Math.min(Number(m[2]), size - 1) : size - 1;
  if (m[1] === "") {  // the last n bytes
    start = Math.max(0, size - Number(m[2]));
    end = size - 1;
  }
  return start >= size || start > end ? null : [start, end];
}

/**
 * A byte range of a kept response.
 * @param {Response} response
 * @param {string} range
 */
async function rangeOf(response, range) {
  const blob = await response.blob();
  const asked = parseRange(range, blob.size);
  if (!asked) return new Response(null, {status: 416, headers: {"Content-Range": `bytes */${blob.size}`}});
  const [start, end] = asked;
  return new Response(blob.slice(start, end + 1), {status: 206, headers: {
    "Content-Type": response.headers.get("Content-Type") || "audio/mpeg",
    "Content-Range": `bytes ${start}-${end}/${blob.size}`, "Content-Length": String(end - start + 1),
    "Accept-Ranges": "bytes"}});
}

// --- The app's files -----------------------------------------------------------------------------
/**
 * A file under a hashed name never changes: from this build's cache, another build's, or the
 * network (then kept in this build's).
 * @param {Request} request
 */
async function hashed(request) {
  const own = await caches.open(APP_CACHE);
  const kept = await own.match(request, {ignoreSearch: true}) || await caches.match(request, {ignoreSearch: true});
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok && HASHED.has(new URL(request.url).href.slice(scope().length)))
    own.put(request, response.clone());
  return response;
}

/**
 * The page of this build (never another build's, which names other files).
 * @param {Request} request
 */
async function page(request) {
  const own = await caches.open(APP_CACHE);
  const kept = await own.match(request, {ignoreSearch: true}) || await own.match("index.html");
  return kept || fromNetworkThenCache(request);
}

/**
 * Anything else (the manifest, the icons): refreshed from the network when it answers.
 * @param {Request} request
 */
async function fromNetworkThenCache(request) {
  const own = await caches.open(APP_CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) own.put(request, response.clone());
    return response;
  } catch (e) {
    const kept = await own.match(request, {ignoreSearch: true}) || await caches.match(request, {ignoreSearch: true});
    if (kept) return kept;
    throw e;
  }
}

// --- Install, take over, tidy --------------------------------------------------------------------
sw.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const files = await caches.open(APP_CACHE);
    await files.addAll(APP_FILES);
    // The session's gongs, unless an earlier build kept the same already.
    const sounds = await caches.open(SOUND_CACHE);
    await Promise.all(build.sessionSounds.map(async (name) => {
      const key = soundKey("sounds/" + name);
      if (!key || await sounds.match(key)) return;
      const response = await fetch("sounds/" + name);
      if (!response.ok) throw new Error("sounds/" + name + ": " + response.status);
      await sounds.put(key, response);
    }));
    await changeRecords((r) => {
      r.builds[build.build] = {installed: Date.now(), sounds: build.sounds};
    });
  })());
});

sw.addEventListener("activate", (event) => {
  event.waitUntil(sw.clients.claim().then(() => tidy()));
});

sw.addEventListener("message", (event) => {
  const data = event.data || {};
  const source = /** @type {Client | null} */ (event.source);
  if (data.lumivara === MESSAGE_HELLO && source && typeof data.build === "string") {
    event.waitUntil(changeRecords((r) => { r.clients[source.id] = data.build; }).then(() => tidy()));
  } else if (data.lumivara === MESSAGE_IDLE) {
    // Posted to the waiting worker only (to the one in charge it changes nothing).
    event.waitUntil(sw.skipWaiting());
  }
});

/**
 * Drops what no page needs any more, if this is the worker in charge: the caches of builds
 * before this one that no open page runs (nothing while an open page has not said which it
 * runs), the sounds that no build in use or to come names, and refetches, under this build's
 * version, a kept sound that this build changed.
 */
async function tidy() {
  const me = sw.serviceWorker;
  if (me && me.state !== "activated" && me.state !== "activating") return;
  const open = await sw.clients.matchAll({type: "window", includeUncontrolled: true});
  const records = await changeRecords((r) => {
    const live = new Set(open.map((c) => c.id));
    for (const id of Object.keys(r.clients)) if (!live.has(id)) delete r.clients[id];
  });
  if (open.some((c) => !(c.id in records.clients))) return;
  const mine = records.builds[build.build];
  const since = mine ? mine.installed : Date.now();
  const keep = new Set([build.build, ...Object.values(records.clients)]);
  for (const [name, b] of Object.entries(records.builds)) if (b.installed > since) keep.add(name);

  for (const name of await caches.keys()) {
    if (!name.startsWith(CACHE_PREFIX) || name === SOUND_CACHE || name === META_CACHE) continue;
    if (name.startsWith(APP_CACHE_PREFIX) && keep.has(name.slice(APP_CACHE_PREFIX.length))) continue;
    await caches.delete(name);  // an earlier build's, or one of the names before these
  }
  // Sounds: every build kept needs its table; without one, nothing is dropped.
  const tables = [...keep].map((b) => b === build.build ? build.sounds : records.builds[b] && records.builds[b].sounds);
  if (tables.every(Boolean)) {
    const wanted = new Set();
    for (const table of /** @type {Record<string, string>[]} */ (tables))
      for (const [name, version] of Object.entries(table)) wanted.add(scope() + "sounds/" + name + "?v=" + version);
    const sounds = await caches.open(SOUND_CACHE);
    /** @type {string[]} */
    const changed = [];
    for (const request of await sounds.keys()) {
      if (wanted.has(request.url)) continue;
      await sounds.delete(request);
      const path = new URL(request.url).pathname.slice(new URL(scope()).pathname.length);
      const key = soundKey(path);
      if (key && !(await sounds.match(key))) changed.push(path);
    }
    // What the user had kept stays at hand offline, in this build's version.
    await Promise.all(changed.map((path) => {
      const key = /** @type {string} */ (soundKey(path));
      if (downloads.has(key)) return downloads.get(key)?.done;
      const d = new Download(new URL(path, scope()).href, key);
      downloads.set(key, d);
      return d.done;
    }));
  }
  await changeRecords((r) => {
    for (const name of Object.keys(r.builds)) if (!keep.has(name)) delete r.builds[name];
  });
}

sw.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== sw.location.origin) return;
  if (!url.href.startsWith(scope())) return;
  const path = url.pathname.slice(new URL(scope()).pathname.length);
  const answer = path.startsWith("sounds/") ? sound(event, path)
    : isHashed(path) ? hashed(event.request)
    : isPage(path) ? page(event.request)
    : fromNetworkThenCache(event.request);
  // Whatever goes wrong with the caches, the network's answer is the page's.
  event.respondWith(answer.catch((e) => {
    console.warn("answered from the network:", path, e);
    return fetch(event.request);
  }));
});
