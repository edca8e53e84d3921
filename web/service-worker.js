// @ts-check
/// <reference lib="webworker" />
// Offline use: the page, the app and every session's gongs are kept at install; the page and
// the files under hashed names come from the cache, the others are refreshed from the network
// when it answers; any other sound (music, the spoken introductions) is kept whole the first
// time the page fetches it.
import {APP_CACHE, SOUND_CACHE_PREFIX} from "./bridge.js";

const sw = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
const build = LUMIVARA_SERVICE_WORKER;
const SOUND_CACHE = SOUND_CACHE_PREFIX + build.soundsVersion;
// Not the page's own icon (icons/icon-32.png) nor the manifest's first (icons/icon-192.png):
// the browser has just fetched them, and a second fetch here would load them twice on a first
// visit; they are kept the next time, passing through.
const APP_FILES = ["./", "index.html", "manifest.webmanifest", "icons/icon-512.png", ...build.appFiles];
const SESSION_SOUNDS = build.sessionSounds;
// Files published under their content's hash never change: they are served from the cache
// without asking the network, and so is the page naming them, which a new service worker
// (one comes with every build) caches anew when it installs: a new build starts at the visit
// after the one that found it, as an installed app's update does. The page puts those it used
// into the cache once they have loaded (the density's images among them); those of earlier
// builds are dropped.
const HASHED = new Set(build.hashed);
/** @param {string} path */
const isHashed = (path) => /\.[0-9a-f]{8}\./.test(path);
async function dropEarlierBuilds() {
  const cache = await caches.open(APP_CACHE);
  const scope = sw.registration.scope;
  for (const request of await cache.keys()) {
    const path = request.url.slice(scope.length);
    if (isHashed(path) && !HASHED.has(path)) await cache.delete(request);
  }
}
/** @param {Request} request */
async function fromCacheForGood(request) {
  const kept = await caches.match(request, {ignoreSearch: true});
  return kept || fromNetworkThenCache(request);
}

sw.addEventListener("install", (event) => {
  event.waitUntil(Promise.all([
    caches.open(APP_CACHE).then((cache) => cache.addAll(APP_FILES)),
    caches.open(SOUND_CACHE).then((cache) => cache.addAll(SESSION_SOUNDS.map((n) => "sounds/" + n))),
  ]).then(() => sw.skipWaiting()));
});

sw.addEventListener("activate", (event) => {
  // Sounds of an earlier build are dropped; the app files are replaced as they are fetched.
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(SOUND_CACHE_PREFIX) &&
                                                     n !== SOUND_CACHE)
                                      .map((n) => caches.delete(n))))
    .then(dropEarlierBuilds)
    .then(() => sw.clients.claim()));
});

/** @param {Request} request */
async function fromNetworkThenCache(request) {
  const cache = await caches.open(APP_CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) cache.put(request, response.clone());
    return response;
  } catch (e) {
    const kept = await cache.match(request, {ignoreSearch: true});
    if (kept) return kept;
    throw e;
  }
}

// A media element asks for byte ranges: they are cut from the whole file once it is kept;
// until then they go to the network, while the whole file is fetched and kept beside.
/** @param {FetchEvent} event */
async function fromSoundCache(event) {
  const request = event.request;
  const cache = await caches.open(SOUND_CACHE);
  const kept = await cache.match(request.url);
  const range = request.headers.get("range");
  if (kept) return range ? rangeOf(kept, range) : kept;
  if (!range) {
    const response = await fetch(request.url);
    if (response.ok) await cache.put(request.url, response.clone());
    return response;
  }
  event.waitUntil(fetch(request.url).then((whole) => whole.ok ? cache.put(request.url, whole) : undefined)
                    .catch(() => {}));
  return fetch(request);
}

/**
 * @param {Response} response
 * @param {string} range
 */
async function rangeOf(response, range) {
  const blob = await response.blob();
  const m = /^bytes=(\d*)-(\d*)$/.exec(range.trim());
  let start = m && m[1] !== "" ? Number(m[1]) : 0;
  let end = m && m[2] !== "" ? Math.min(Number(m[2]), blob.size - 1) : blob.size - 1;
  if (m && m[1] === "" && m[2] !== "") {  // the last n bytes
    start = Math.max(0, blob.size - Number(m[2]));
    end = blob.size - 1;
  }
  if (!m || start >= blob.size || start > end)
    return new Response(null, {status: 416, headers: {"Content-Range": `bytes */${blob.size}`}});
  return new Response(blob.slice(start, end + 1), {status: 206, headers: {
    "Content-Type": response.headers.get("Content-Type") || "audio/mpeg",
    "Content-Range": `bytes ${start}-${end}/${blob.size}`, "Content-Length": String(end - start + 1),
    "Accept-Ranges": "bytes"}});
}

sw.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== sw.location.origin) return;
  const inScope = url.href.startsWith(sw.registration.scope);
  if (!inScope) return;
  const path = url.href.slice(sw.registration.scope.length);
  event.respondWith(path.startsWith("sounds/") ? fromSoundCache(event)
                    : isHashed(path) || path === "" || path === "index.html"
                      ? fromCacheForGood(event.request)
                    : fromNetworkThenCache(event.request));
});
