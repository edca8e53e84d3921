// Offline use: the page and the app are kept at install and refreshed from the network when
// it answers; each sound is kept the first time the app fetches it.
"use strict";
const APP_CACHE = "lumivara-app";
const SOUND_CACHE = "lumivara-sounds-@SOUNDS_VERSION@";
// Not the page's own icon (icons/icon-192.png): the page has just fetched it, and a second
// fetch here would load it twice on a first visit; it is kept the next time, passing through.
const APP_FILES = ["./", "index.html", "lumivara.js", "lumivara.wasm", "lumivara.data",
                   "manifest.webmanifest", "icons/icon-512.png"];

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
                                               : fromNetworkThenCache(event.request));
});
