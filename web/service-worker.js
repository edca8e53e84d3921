// Offline use: the page and the app are kept at install; the page and the files under hashed
// names come from the cache, the others are refreshed from the network when it answers; each
// sound is kept the first time the app fetches it.
"use strict";
const APP_CACHE = "lumivara-app";
const SOUND_CACHE = "lumivara-sounds-@SOUNDS_VERSION@";
const APP_FILES = ["./", "index.html", "manifest.webmanifest", "icons/icon-192.png",
                   "icons/icon-512.png", @LV_CORE@];
// Files published under their content's hash never change: they are served from the cache
// without asking the network, and so is the page naming them, which a new service worker
// (one comes with every build) caches anew when it installs: a new build starts at the visit
// after the one that found it, as an installed app's update does. The page puts those it used into the cache once they have
// loaded (the density's images among them); those of earlier builds are dropped.
const HASHED = new Set(@LV_HASHED@);
const isHashed = (path) => /\.[0-9a-f]{8}\./.test(path);
async function dropEarlierBuilds() {
  const cache = await caches.open(APP_CACHE);
  const scope = self.registration.scope;
  for (const request of await cache.keys()) {
    const path = request.url.slice(scope.length);
    if (isHashed(path) && !HASHED.has(path)) await cache.delete(request);
  }
}
async function fromCacheForGood(request) {
  const kept = await caches.match(request, {ignoreSearch: true});
  return kept || fromNetworkThenCache(request);
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(APP_CACHE).then((cache) => cache.addAll(APP_FILES))
                    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  // Sounds of an earlier build are dropped; the app files are replaced as they are fetched.
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("lumivara-sounds-") &&
                                                     n !== SOUND_CACHE)
                                      .map((n) => caches.delete(n))))
    .then(dropEarlierBuilds)
    .then(() => self.clients.claim()));
});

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

async function fromSoundCache(request) {
  const cache = await caches.open(SOUND_CACHE);
  const kept = await cache.match(request);
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) cache.put(request, response.clone());
  return response;
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const inScope = url.href.startsWith(self.registration.scope);
  if (!inScope) return;
  const path = url.href.slice(self.registration.scope.length);
  event.respondWith(path.startsWith("sounds/") ? fromSoundCache(event.request)
                    : isHashed(path) || path === "" || path === "index.html"
                      ? fromCacheForGood(event.request)
                    : fromNetworkThenCache(event.request));
});
