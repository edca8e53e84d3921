// @ts-check
// The page's side of its service worker (web/service-worker.js): registers it after the first
// frame, tells it which build this page runs (so that the files of a build stay kept while a
// page uses them), keeps the files this page used in its build's cache, looks for a new build
// between sessions, and lets a new build's worker take over once the page is idle: no session
// or introduction runs and every file of the page's own build is here.
import {MESSAGE_HELLO, MESSAGE_IDLE, appCache, shared} from "./bridge.js";

const supported = "serviceWorker" in navigator && "caches" in self && location.protocol !== "file:";
let sessionRunning = false;
let filesKept = false;
let lastLook = 0;
/** A page shown again looks for a new build at most this often. */
const LOOK_EVERY_MS = 60 * 1000;

function hello() {
  const worker = navigator.serviceWorker.controller;
  if (worker && shared.lvBuild) worker.postMessage({lumivara: MESSAGE_HELLO, build: shared.lvBuild});
}

/**
 * A new build's worker waits until this page is idle, then takes over: this page's files stay
 * kept all the same, and the next start (a reload too) runs the new build.
 * @param {ServiceWorkerRegistration} registration
 */
function offerTakeOver(registration) {
  if (registration.waiting && !sessionRunning && filesKept)
    registration.waiting.postMessage({lumivara: MESSAGE_IDLE});
}

/**
 * Asks the server for the worker's script: a new one installs beside this page's and waits.
 * @param {ServiceWorkerRegistration} registration
 */
function lookForBuild(registration) {
  lastLook = Date.now();
  registration.update().catch(() => { /* offline: looked for at the next chance */ });
}

function currentRegistration() {
  return navigator.serviceWorker.getRegistration().then((r) => r || null, () => null);
}

/** Registers the worker (after the first frame: it fetches every file of the app at install). */
export function startOffline() {
  if (!supported) return;
  navigator.serviceWorker.addEventListener("controllerchange", hello);
  navigator.serviceWorker.register("service-worker.js").then((r) => {
    lastLook = Date.now();  // registering looks for a new worker
    hello();
    r.addEventListener("updatefound", () => {
      const installing = r.installing;
      if (installing) installing.addEventListener("statechange", () => offerTakeOver(r));
    });
    offerTakeOver(r);
    // A page shown again after a while may find a new build.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible" && !sessionRunning && Date.now() - lastLook >= LOOK_EVERY_MS)
        lookForBuild(r);
    });
  }, (e) => console.warn("no offline use:", e));
}

/**
 * Keeps the files of this page's build that it used (once loaded) in the build's cache: the
 * worker keeps at install what every device loads, this page adds its density's images. A
 * file put again would lose the compiled code the browser keeps beside it there.
 * @param {string[]} urls
 */
export function keepFiles(urls) {
  if (!supported) return;
  const build = shared.lvBuild;
  navigator.serviceWorker.ready.then(() => caches.open(appCache(build || ""))).then((cache) =>
    Promise.all(urls.map((url) => cache.match(url).then((kept) => kept ? undefined : cache.add(url)))))
    .then(() => {
      filesKept = true;
      return currentRegistration();
    }).then((r) => { if (r) offerTakeOver(r); })
    .catch((e) => console.warn("not all files kept for offline use:", e));
}

/**
 * Fetched through the worker, which keeps every sound it fetches.
 * @param {string} url
 */
export function keepOffline(url) {
  if (supported && navigator.serviceWorker.controller)
    fetch(url).then((r) => r.ok ? r.blob() : null).catch(() => {});
}

/**
 * A session or introduction runs, or has ended: a new build is looked for at each end, and
 * may take over, only between them.
 * @param {boolean} running
 */
export function setSessionRunning(running) {
  sessionRunning = running;
  if (running || !supported) return;
  currentRegistration().then((r) => {
    if (!r) return;
    lookForBuild(r);
    offerTakeOver(r);
  });
}

/**
 * A file of this page's build is gone from the site (a new build replaced it) and from the
 * caches: the page starts again, with the new build (once per build: a page that found its
 * files gone again waits as before).
 * @param {string} what
 */
export function buildGone(what) {
  const key = "lumivara-gone-" + (shared.lvBuild || "");
  try {
    if (sessionStorage.getItem(key)) return false;
    sessionStorage.setItem(key, "1");
  } catch (e) {
    return false;
  }
  console.warn("this build's files are gone from the site (" + what + "): starting the new one");
  const restart = () => location.reload();
  if (!supported) { restart(); return true; }
  currentRegistration().then((r) => {
    if (r && r.waiting) {
      navigator.serviceWorker.addEventListener("controllerchange", restart);
      r.waiting.postMessage({lumivara: MESSAGE_IDLE});
      setTimeout(restart, 3000);
    } else {
      restart();
    }
  });
  return true;
}
