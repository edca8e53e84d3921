// @ts-check
// The page's side of the web platform, run before the app starts: waking the app's event
// loop, the back gesture, the screen wake lock, the preference folder in IndexedDB, one tab at
// a time, the page's texts in the app's words, and the delivery of the files after the first
// screen (the audio graph is web/audio.js, the semantics mirror web/a11y.js, the service
// worker's side web/offline.js).
import {TEXTS_KEPT, askBack, keptTexts, runtime, shared, testHooks, wakeAppSoon} from "./bridge.js";
import {buildGone, keepFiles, keepOffline, setSessionRunning, startOffline} from "./offline.js";

// The app keeps what only the tests read when they ask for it.
shared.lvTestHooks = testHooks;

// Any input may concern the app: its wait ends once SDL's own listeners have seen the event.
["pointerdown", "pointerup", "pointermove", "mousedown", "mouseup", "mousemove", "touchstart",
 "touchmove", "touchend", "touchcancel", "keydown", "keyup", "resize", "orientationchange",
 "visibilitychange", "focus", "blur", "wheel"].forEach((type) => {
  window.addEventListener(type, wakeAppSoon, {capture: true, passive: true});
});

// --- The back gesture -------------------------------------------------------------------------
// The back gesture and button act as the phone's back key: the app keeps one history entry
// of its own above the page's, and each use of it is a back key press.
// A reload finds its entries in place: only a page without them adds them, so the history
// holds one app entry per page however often it is loaded.
shared.lvBackRequests = 0;
const entry = history.state && history.state.lumivara;
if (entry !== "app") {
  if (entry !== "base") history.replaceState({lumivara: "base"}, "");
  history.pushState({lumivara: "app"}, "");
}
window.addEventListener("popstate", () => {
  if (shared.lvLeaving) return;
  askBack();
});

// --- The screen wake lock -----------------------------------------------------------------------
// The screen stays awake while the app asks for it; the browser drops the lock whenever the
// page is hidden, so it is taken again when the page shows.
shared.lvWakeWanted = false;
/** @type {WakeLockSentinel | "pending" | null} */
let lock = null;
shared.lvApplyWakeLock = function applyWakeLock() {
  if (!("wakeLock" in navigator)) return;
  if (shared.lvWakeWanted && !lock && document.visibilityState === "visible") {
    lock = "pending";
    navigator.wakeLock.request("screen").then((l) => {
      lock = l;
      l.addEventListener("release", () => { if (lock === l) lock = null; });
      if (!shared.lvWakeWanted) applyWakeLock();
    }, () => { lock = null; });
  } else if (!shared.lvWakeWanted && lock && lock !== "pending") {
    const held = lock;
    lock = null;
    held.release();
  }
};
document.addEventListener("visibilitychange", () => { if (shared.lvApplyWakeLock) shared.lvApplyWakeLock(); });

// --- The preference folder in IndexedDB ---------------------------------------------------------
// The preference folder is copied to IndexedDB after each save, when the page is hidden and
// when it is left; one copy runs at a time, and a save made meanwhile is copied once that
// one ends. The app never waits for a copy. A failed one is said once and tried again at
// the next save; an aborted one (an exceeded quota) never calls back, so a copy without an
// answer after a while counts as failed.
let syncing = false, again = false, warned = false;
shared.lvPersistFailed = shared.lvPersistFailed || false;
/** @param {unknown} why */
const copyFailed = (why) => {
  shared.lvPersistFailed = true;
  if (!warned) { warned = true; console.warn("settings not kept in IndexedDB:", why); }
};
shared.lvPersist = function persist() {
  if (!shared.lvPreferencePath) return;
  if (shared.lvPreferencesUnread) { copyFailed("the kept copy could not be read"); return; }
  if (syncing) { again = true; return; }
  syncing = true;
  let done = false;
  /** @param {unknown} [error] */
  const finish = (error) => {
    if (done) return;
    done = true;
    clearTimeout(watchdog);
    if (error) copyFailed(error); else shared.lvPersistFailed = false;
    syncing = false;
    if (testHooks) shared.lvLastPersist = Date.now();
    if (again) { again = false; persist(); }
  };
  const watchdog = setTimeout(() => finish("IndexedDB did not answer"), 10000);
  try { runtime().FS.syncfs(false, finish); } catch (e) { finish(e); }
};
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden" && shared.lvPersist) shared.lvPersist();
});
// The app leaves first (a session credits what has elapsed, as on a quit) or, for a page the
// browser keeps to show again, keeps what it has run so far; nothing of the app runs later.
window.addEventListener("pagehide", (e) => {
  if (shared.lvPageLeaving) shared.lvPageLeaving(e.persisted);
  if (shared.lvPersist) shared.lvPersist();
});
const persistIdle = () => !syncing && !again;

// --- The page's texts ---------------------------------------------------------------------------
// In the app's words, which the app hands over at its start. A tab whose app has not started
// (a later tab, waiting) takes those the app last handed over in this browser, kept here, or
// those another tab's app hands over meanwhile; only before any app has run here does it say
// its notice in English.
/** @type {import("./bridge.js").PageTexts} */
let texts = Object.assign({openInOtherTab: "Lumivara is open in another tab.", openHere: "Open it here",
                           cannotLoad: "", retry: ""}, keptTexts(() => localStorage));
/** @type {Array<() => void>} */
const textsChanged = [];
/**
 * @param {import("./bridge.js").PageTexts} given
 * @param {boolean} own the app of this tab handed them over
 */
function takeTexts(given, own) {
  texts = {openInOtherTab: given.openInOtherTab, openHere: given.openHere, cannotLoad: given.cannotLoad,
           retry: given.retry};
  if (own) {
    try { localStorage.setItem(TEXTS_KEPT, JSON.stringify(texts)); } catch (e) { /* not kept */ }
  }
  textsChanged.forEach((f) => f());
}

// --- One tab at a time ------------------------------------------------------------------------
// Each tab keeps a copy of the settings of its own, and the last one copied to IndexedDB
// would replace the other's. A later tab waits for the app's lock and says, in the app's
// words, that the app is open in another tab, with a button that moves it here: the other
// tab then leaves in order, keeps its settings, and lets go.
(() => {
  if (!navigator.locks || !window.BroadcastChannel) {
    shared.lvSetTexts = (given) => takeTexts(given, true);
    return;
  }
  const name = "lumivara-app";
  const channel = new BroadcastChannel(name);
  // The app's texts go to the other tabs too: one that waits says its notice in them.
  shared.lvSetTexts = (given) => {
    takeTexts(given, true);
    channel.postMessage({texts});
  };
  let held = false, waiting = false;
  /** @type {HTMLDivElement | null} */
  let notice = null;
  /** @type {(() => void) | null} */
  let releaseTab = null;
  shared.lvTabState = "asking";
  /** @returns {Promise<void>} */
  const hold = () => {
    // A tab whose app has handed over starts it afresh.
    if (shared.lvTabState === "handed over") { location.reload(); return new Promise(() => {}); }
    held = true;
    shared.lvTabState = "holding";
    if (notice) { notice.remove(); notice = null; }
    if (waiting) { waiting = false; runtime().removeRunDependency("lumivara-tab"); }
    return new Promise((resolve) => { releaseTab = resolve; });
  };
  const showNotice = () => {
    if (notice || held) return;
    notice = document.createElement("div");
    notice.id = "lumivara-tab-notice";
    notice.setAttribute("role", "alertdialog");
    notice.style.cssText = "position:fixed;inset:0;z-index:2;display:flex;flex-direction:column;" +
      "align-items:center;justify-content:center;gap:16px;background:#2c2442;color:#f0e8dc;" +
      "font:18px sans-serif;text-align:center;padding:24px";
    const p = document.createElement("p");
    const button = document.createElement("button");
    const say = () => {
      p.textContent = texts.openInOtherTab;
      button.textContent = texts.openHere;
    };
    say();
    textsChanged.push(say);
    button.style.cssText = "font:18px sans-serif;padding:12px 20px;border-radius:8px;border:0";
    button.addEventListener("click", () => {
      button.disabled = true;
      if (shared.lvTabState === "handed over") navigator.locks.request(name, hold);
      channel.postMessage("move");
    });
    notice.appendChild(p);
    notice.appendChild(button);
    document.body.appendChild(notice);
    button.focus();
  };
  navigator.locks.request(name, hold);
  // Not granted at once: another tab has it. A hidden page's timer may fire late, after the
  // lock was granted and even handed on: only a tab still asking is waiting.
  setTimeout(() => {
    if (shared.lvTabState === "asking") { shared.lvTabState = "waiting"; showNotice(); }
  }, 300);
  shared.preRun = [...(shared.preRun || []), () => {
    if (!held) { waiting = true; runtime().addRunDependency("lumivara-tab"); }
  }];
  channel.onmessage = (e) => {
    if (e.data && e.data.texts && !held) takeTexts(e.data.texts, false);
    if (e.data !== "move" || !held) return;
    shared.lvMoveRequested = true;
    wakeAppSoon();
  };
  // Called once the app has left and saved: the copy to IndexedDB ends, then the lock goes.
  shared.lvHandedOver = () => {
    held = false;
    shared.lvTabState = "handed over";
    if (shared.lvPersist) shared.lvPersist();
    const started = Date.now();
    const letGo = () => {
      if (!persistIdle() && Date.now() - started < 12000) {
        setTimeout(letGo, 50);
        return;
      }
      if (releaseTab) releaseTab();
      releaseTab = null;
      showNotice();
    };
    letGo();
  };
})();

// --- Frames and screens ---------------------------------------------------------------------------
let framesShown = 0;
/** What the first frame starts (delivery, below). */
let afterFirstFrame = () => {};
shared.lvFrameShown = () => {
  if (++framesShown === 1) {
    if (self.performance && performance.mark) performance.mark("lumivara-first-frame");
    afterFirstFrame();
  }
  if (testHooks) shared.lvFrames = framesShown;
};
shared.lvScreenShown = (name) => {
  if (testHooks) document.body.dataset.screen = name;
};
// The page around the canvas continues the shown screen's edges, as the bands beside its
// content do: its own background (seen where the canvas does not reach yet, while a phone's
// browser bars move) and the browser's theme colour (its bar above the page).
const themeColour = document.querySelector('meta[name="theme-color"]');
shared.lvEdgeColours = (top, bottom) => {
  const root = document.documentElement.style;
  root.setProperty("--edge-top", top);
  root.setProperty("--edge-bottom", bottom);
  if (themeColour) themeColour.setAttribute("content", top);
};

// --- Delivery ---------------------------------------------------------------------------------
// The files the page fetched for the first screen go into the file system before the app
// starts; after the first frame the loading screen goes, the other resources arrive in the
// background (the app waits for them only when it needs one before they are here), and the
// service worker is registered and keeps every file this page used for offline starts.
(() => {
  const files = shared.lvFiles;
  if (!files) return;
  const variant = shared.lvVariant || ((/** @type {string} */ key) => key);
  const density = shared.lvDensity || 1;
  /**
   * @param {string} path
   * @param {Uint8Array} data
   */
  const put = (path, data) => {
    const fs = runtime().FS;
    fs.mkdirTree(path.slice(0, path.lastIndexOf("/")) || "/");
    fs.writeFile(path, data);
  };
  shared.preRun = shared.preRun || [];
  const firstFiles = shared.lvFirstFiles;
  if (firstFiles) shared.preRun.push(() => {
    runtime().addRunDependency("lv-first");
    firstFiles.then((list) => {
      list.forEach((f) => put(f[0], f[1]));
      runtime().removeRunDependency("lv-first");
    }, () => { /* the loading screen says so (web/loader.js) */ });
  });
  const packages = ["rest"];
  if (density > 1 && files["rest-" + density + "x.data"]) packages.push("rest-" + density + "x");
  const used = ["lumivara.js", "lumivara.wasm"].concat(Object.keys(files).filter((key) =>
    key.charAt(0) === "/" && variant(key.replace(/@[23]x/, "")) === key ||
    key.charAt(0) === "/" && !/@[23]x\./.test(key)));
  packages.forEach((p) => used.push(p + ".json", p + ".data"));
  // The resources on their way: only a wait for one of them is worth it.
  /** @type {Record<string, boolean>} */
  const coming = {};
  packages.forEach((p) => (files[p + ".data"].names || []).forEach((n) => { coming[n] = true; }));
  shared.lvComing = (name) => !!shared.lvRest && coming[name] === true;
  /** @param {string} key */
  const fetchFile = (key) => fetch(files[key].url).then((r) => {
    // Neither the site nor a cache has it: a new build has replaced this one.
    if (r.status === 404 || r.status === 410) buildGone(files[key].url);
    if (!r.ok) throw new Error(key + ": " + r.status);
    return r;
  });
  /** @param {string} name */
  const fetchPackage = (name) =>
    Promise.all([fetchFile(name + ".json").then((r) => r.json()),
                 fetchFile(name + ".data").then((r) => r.arrayBuffer())]).then(([list, data]) => {
      const bytes = new Uint8Array(data);
      list.files.forEach((/** @type {{filename: string, start: number, end: number}} */ f) =>
        put(f.filename, bytes.subarray(f.start, f.end)));
    });
  // A density's package only sharpens: without it the app draws the files as named.
  /** @param {string} name */
  const loadPackage = (name) => name === "rest" ? fetchPackage(name) : fetchPackage(name).catch((e) => {
    console.warn("images for this density not loaded:", e);
  });
  /** @type {() => void} */
  let restDone = () => {};
  shared.lvRest = new Promise((resolve) => { restDone = resolve; });
  if (testHooks) shared.lvRestPending = true;
  let started = false;
  const loadRest = () => {
    started = true;
    Promise.all(packages.map(loadPackage)).then(() => {
      if (testHooks) shared.lvRestPending = false;
      restDone();
      shared.lvRest = null;
      wakeAppSoon();
      keepFiles(used.map((key) => files[key].url));
    }, (e) => {
      console.warn("resources not loaded yet, trying again:", e);
      setTimeout(loadRest, 3000);
    });
  };
  // Started by the first frame, or sooner by the app when it needs a file before then.
  shared.lvLoadRest = () => { if (!started) loadRest(); };
  afterFirstFrame = () => {
    const loading = document.getElementById("loading");
    if (loading) loading.remove();
    if (shared.canvas) shared.canvas.style.opacity = "";
    if (shared.lvLoadRest) shared.lvLoadRest();
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.appendChild(manifest);
    startOffline();
  };
})();

// --- Sessions and files kept offline -----------------------------------------------------------
shared.lvSessionRunning = setSessionRunning;
shared.lvKeepOffline = keepOffline;
