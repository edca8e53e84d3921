// @ts-check
// The page's loader, inline in index.html (web/site.cmake bundles it there): fetches the app's
// code and the first screen's files while the loading screen shows their progress, compiles
// the code while it arrives, decodes the start screen's pictures for the app, and starts the
// app's script.
import {keptTexts, shared, testHooks, wakeApp} from "./bridge.js";

/** The files the page loads, under their published names, with their sizes (the site's build). */
const files = LUMIVARA_FILES;
const density = devicePixelRatio >= 2.5 ? 3 : devicePixelRatio >= 1.5 ? 2 : 1;
const mark = (/** @type {string} */ name) => { if (self.performance && performance.mark) performance.mark(name); };

// --- Names and renderings ---------------------------------------------------------------------
/**
 * The sharpest rendering of a resource the build made for this density, up to it.
 * @param {string} key
 */
function variant(key) {
  for (let d = density; d > 1; d--) {
    const sharper = key.replace(/(\.[a-z]+)$/, "@" + d + "x$1");
    if (files[sharper]) return sharper;
  }
  return key;
}
/**
 * The file as named of one of its renderings.
 * @param {string} key
 */
const base = (key) => key.replace(/@[23]x(?=\.)/, "");
// Only the rendering this density draws: the app falls back to the file as named when a
// sharper one is missing, so that is fetched only if the sharper one fails.
const first = Object.keys(files).filter((key) => key.charAt(0) === "/" && base(key) === key).map(variant);
// The start screen's pictures, each with the loading screen's element that shows it.
/** @type {Record<string, string>} */
const pictures = {"/resources/foto5.jpg": "loading-photo", "/resources/hintergrund.jpg": "loading-paper"};

// --- Fetching ---------------------------------------------------------------------------------
// Everything the first frame needs is asked for the moment the page has parsed, so that the
// line never falls idle. The loading screen's photo is asked for before, by the page's head
// (a preload for each density, web/site.cmake): it comes first, nearly alone on the line.
// Counted for the progress bar on a first visit; from the service worker's cache the app is
// compiled from the file itself, which lets the browser reuse its compiled code.
const counting = !(navigator.serviceWorker && navigator.serviceWorker.controller);
const bytes = {total: 0, loaded: 0};
let progressShown = false;
// Once a frame at most: a phone's slow network brings many small parts.
function progress() {
  if (progressShown) return;
  progressShown = true;
  requestAnimationFrame(() => {
    progressShown = false;
    const bar = /** @type {HTMLElement | null} */ (document.querySelector("#progress div"));
    const share = bytes.total ? Math.min(1, bytes.loaded / bytes.total) : 0;
    if (bar) bar.style.width = (100 * share).toFixed(1) + "%";
    const box = document.getElementById("loading");
    if (box) box.setAttribute("aria-valuenow", String(Math.round(100 * share)));
  });
}
/**
 * The page's head asked for this file already (its preload matches this density).
 * @param {string} url
 */
function preloaded(url) {
  const link = /** @type {HTMLLinkElement | null} */ (document.querySelector('link[rel="preload"][href="' + url + '"]'));
  return !!link && (!link.media || matchMedia(link.media).matches);
}
/**
 * A page the service worker controls reads the first screen's files from its cache itself:
 * a request would pass through the worker, which answers from there anyway, a hop each way
 * on a busy phone. A file not kept there (or a cache that fails) is fetched as usual. Not the
 * app's code: the browser keeps the compiled code only of a module compiled from a fetch's
 * response, beside the cached file; nor what the page's head has asked for already.
 * @param {string} key
 * @returns {Promise<Response | null>}
 */
function kept(key) {
  if (!self.caches || /\.wasm$/.test(key) || preloaded(files[key].url)) return Promise.resolve(null);
  return caches.match(files[key].url).then((response) => response && response.ok ? response : null,
                                            () => null);
}
/**
 * Fetches one published file, counting its bytes into the progress bar.
 * @param {string} key
 * @param {boolean} counted
 * @returns {Promise<Response>}
 */
function fetchFile(key, counted) {
  const file = files[key];
  if (counted) bytes.total += file.size;
  // On a first visit the request goes out now, not after the loader's other work.
  const asked = counting ? fetch(file.url) : kept(key).then((response) => response || fetch(file.url));
  return asked.then((response) => {
    if (!response.ok) throw new Error(file.url + ": " + response.status);
    if (!counted || !response.body) return response;
    const reader = response.body.getReader();
    const stream = new ReadableStream({
      pull(controller) {
        return reader.read().then((part) => {
          if (part.done) { controller.close(); return; }
          bytes.loaded += part.value.byteLength;
          progress();
          controller.enqueue(part.value);
        });
      },
    });
    return new Response(stream, {headers: {"Content-Type": response.headers.get("Content-Type") || ""}});
  });
}

// --- The loading screen's picture -----------------------------------------------------------
/**
 * The loading screen shows the start screen's picture as soon as it is here.
 * @param {string} key
 * @param {ArrayBuffer} data
 */
function show(key, data) {
  const id = pictures[base(key)];
  const element = /** @type {HTMLImageElement | null} */ (id ? document.getElementById(id) : null);
  // The rendering for this density, or the file as named until that is here.
  if (!element || (key !== variant(base(key)) && element.getAttribute("src"))) return;
  element.onload = () => {
    if (self.performance && performance.mark && !performance.getEntriesByName("lumivara-loading-shown").length)
      performance.mark("lumivara-loading-shown");
  };
  element.src = URL.createObjectURL(new Blob([data], {type: "image/jpeg"}));
}

// --- Decoding the start screen's pictures for the app -----------------------------------------
// The start screen's pictures are decoded by the browser while the app's code arrives and
// compiles, in a worker (off the page's thread, which the app's start needs); the app takes
// their RGBA pixels once (shared.lvPageImages, by path) instead of decoding the files itself.
// Without the means, or when a decode fails, the app decodes them.
/** @type {Worker | null} */
let decoder = null;
let decoding = 0;
function decoderStop() {
  if (decoder) decoder.terminate();
  decoder = null;
  decoding = 0;
}
function decoderStart() {
  // As the file's own pixels: no colour-space conversion, no premultiplied alpha.
  const source = "onmessage = function (e) {" +
    "  createImageBitmap(new Blob([e.data.data], {type: 'image/jpeg'})," +
    "                    {colorSpaceConversion: 'none', premultiplyAlpha: 'none'}).then(function (b) {" +
    "    var g = new OffscreenCanvas(b.width, b.height).getContext('2d', {willReadFrequently: true});" +
    "    g.drawImage(b, 0, 0);" +
    "    var d = g.getImageData(0, 0, b.width, b.height);" +
    "    b.close();" +
    "    postMessage({key: e.data.key, width: d.width, height: d.height, data: d.data.buffer}, [d.data.buffer]);" +
    "  }).catch(function (err) { postMessage({key: e.data.key, error: String(err)}); });" +
    "};";
  try {
    decoder = new Worker(URL.createObjectURL(new Blob([source], {type: "text/javascript"})));
  } catch (e) {
    decoder = null;
    return;
  }
  // shared.lvPageImages is null once the app has let go of what it did not take.
  /**
   * @param {string} key
   * @param {{width: number, height: number, data: Uint8Array} | null} pixels
   * @param {string} [why]
   */
  const settle = (key, pixels, why) => {
    const images = shared.lvPageImages, entry = images && images[key];
    if (!images || !entry) return;
    if (pixels) entry.pixels = pixels;
    else delete images[key];
    if (why) console.warn("the app decodes " + key + " itself:", why);
    if (entry.resolve) entry.resolve();
  };
  decoder.onmessage = (e) => {
    const m = e.data;
    settle(m.key, m.error ? null : {width: m.width, height: m.height, data: new Uint8Array(m.data)}, m.error);
    // The worker ends with its last picture.
    if (--decoding === 0) decoderStop();
  };
  decoder.onerror = (e) => {
    const images = shared.lvPageImages || {};
    Object.keys(images).forEach((key) => {
      if (!images[key].pixels) settle(key, null, e.message || "no worker");
    });
    decoderStop();
  };
}
const canDecode = "createImageBitmap" in self && "OffscreenCanvas" in self && "Worker" in self;
/**
 * @param {string} key
 * @param {ArrayBuffer} data
 */
function decode(key, data) {
  if (!pictures[base(key)]) return;
  if (!canDecode || !shared.lvPageImages) return;
  if (!decoder) decoderStart();
  if (!decoder) return;
  /** @type {import("./bridge.js").PageImage} */
  const entry = shared.lvPageImages[key] = {};
  entry.done = new Promise((resolve) => { entry.resolve = resolve; });
  decoding++;
  decoder.postMessage({key, data});
}

// --- SQLite's code ------------------------------------------------------------------------------
// The build moves SQLite's code out of the app's into a module of its own (web/wasm-split.py):
// a first visit's first screen needs none of it. The app asks for it after its first frame, or
// before it starts when there are settings to read; from the service worker's cache it is
// fetched at once. Its functions go into the app's table, where the split left a placeholder
// for each; a placeholder called before they are there (which the app's store never does)
// loads them at once, blocking the page.
const sqliteKey = "lumivara-sqlite.wasm";
/** @type {WebAssembly.Exports | null} */
let appExports = null;
/** @type {WebAssembly.Module | null} */
let sqliteModule = null;
/** @type {Promise<void> | null} */
let sqliteLoading = null;
/** @type {() => void} */
let appInstantiated = () => {};
/** @type {Promise<void>} */
const instantiated = new Promise((resolve) => { appInstantiated = resolve; });
/** SQLite's functions into the app's table, once. */
function sqliteInstall() {
  if (shared.lvSqliteReady || !sqliteModule || !appExports) return;
  new WebAssembly.Instance(sqliteModule, {primary: appExports});
  shared.lvSqliteReady = true;
  wakeApp();
}
/** @returns {Promise<void>} */
function sqliteLoad() {
  if (!sqliteLoading) {
    sqliteLoading = fetchFile(sqliteKey, false).then((response) => compile(response, sqliteKey))
      .then((module) => { sqliteModule = module; return instantiated; })
      .then(sqliteInstall, (e) => {
        console.warn("the settings' code not loaded yet, trying again:", e);
        sqliteLoading = null;
        return new Promise((resolve) => setTimeout(resolve, 3000)).then(sqliteLoad);
      });
  }
  return sqliteLoading;
}
/** The placeholders' way: SQLite's code fetched and compiled now, the page waiting. */
function sqliteNow() {
  console.warn("SQLite's code needed before it has come: loaded at once");
  if (testHooks) shared.lvSqliteEarlyCalls = (shared.lvSqliteEarlyCalls || 0) + 1;
  if (!sqliteModule) {
    const request = new XMLHttpRequest();
    request.open("GET", files[sqliteKey].url, false);
    request.overrideMimeType("text/plain; charset=x-user-defined");
    request.send();
    const text = request.responseText, code = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) code[i] = text.charCodeAt(i) & 0xff;
    sqliteModule = new WebAssembly.Module(code);
  }
  sqliteInstall();
}
/** The split's placeholders, by table index: each calls the function once it is there. */
const placeholders = new Proxy({}, {
  get: (_, index) => (/** @type {unknown[]} */ ...args) => {
    sqliteNow();
    const exports = appExports || {};
    const table = /** @type {WebAssembly.Table} */ (Object.keys(exports).map((k) => exports[k])
      .find((v) => v instanceof WebAssembly.Table));
    return table.get(Number(index))(...args);
  },
});
if (files[sqliteKey]) {
  shared.lvSqliteReady = false;
  shared.lvSqliteLoad = sqliteLoad;
  if (!counting) sqliteLoad();
}

// --- A start that fails ------------------------------------------------------------------------
// A file the app needs to start that cannot be had (no network on a first visit, a server that
// fails) leaves the loading screen saying so, with a button that tries again (the page anew:
// what has arrived meanwhile comes from the browser's cache). In the app's words and language
// once the app has run in this browser (it hands them over at each start); before that, with
// no app to ask, in the browser's.
/** @type {Record<string, [string, string]>} */
const cannotStartTexts = {
  de: ["Lumivara konnte nicht geladen werden. Bitte prüfe die Verbindung.", "Erneut versuchen"],
  en: ["Lumivara could not be loaded. Please check the connection.", "Retry"],
  es: ["No se pudo cargar Lumivara. Comprueba la conexión.", "Reintentar"],
};
let cannotStartSaid = false;
/** @param {unknown} why */
function cannotStart(why) {
  console.warn("the app cannot start:", why);
  const box = document.getElementById("loading");
  if (cannotStartSaid || !box) return;
  cannotStartSaid = true;
  const given = keptTexts(() => localStorage);
  const [said, retry] = given.cannotLoad && given.retry ? [given.cannotLoad, given.retry]
    : cannotStartTexts[(navigator.language || "en").slice(0, 2)] || cannotStartTexts.en;
  // No longer a progress: a message and its button.
  box.removeAttribute("role");
  box.removeAttribute("aria-valuenow");
  const bar = document.getElementById("progress");
  if (bar) bar.remove();
  const notice = document.createElement("div");
  notice.id = "loading-failed";
  notice.setAttribute("role", "alert");
  const line = document.createElement("p");
  line.textContent = said;
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = retry;
  button.addEventListener("click", () => location.reload());
  notice.append(line, button);
  box.appendChild(notice);
  button.focus();
}

// --- The app ------------------------------------------------------------------------------------
/**
 * Compiled while it arrives where the browser can (the stream must come as application/wasm);
 * otherwise, or when that fails, from its bytes.
 * @param {Response} response
 * @param {string} [key] the file's key, to fetch it again
 * @returns {Promise<WebAssembly.Module>}
 */
function compile(response, key = "lumivara.wasm") {
  const fromBytes = (/** @type {Response} */ r) => r.arrayBuffer().then((code) => WebAssembly.compile(code));
  if (typeof WebAssembly.compileStreaming !== "function") return fromBytes(response);
  return WebAssembly.compileStreaming(response).catch((e) => {
    console.warn(key + " is compiled from its bytes:", e);
    return fetchFile(key, false).then(fromBytes);
  });
}
// Compiled while it arrives, and while the script beside it is fetched and run. The stages
// of the start are marked in the page's timeline for the benchmark (web/test/measure.mjs).
const wasm = fetchFile("lumivara.wasm", counting).then(compile)
  .then((module) => { mark("lumivara-compiled"); return module; });
wasm.catch(cannotStart);
/**
 * @param {string} name
 * @returns {Promise<[string, Uint8Array]>}
 */
const one = (name) => fetchFile(name, counting).then((r) => r.arrayBuffer()).then((data) => {
  show(name, data);
  decode(name, data);
  return /** @type {[string, Uint8Array]} */ ([name, new Uint8Array(data)]);
});
const canvas = /** @type {HTMLCanvasElement} */ (document.getElementById("canvas"));
const firstFiles = Promise.all(first.map((key) => {
  const named = base(key);
  return one(key).catch((e) => { if (named === key) throw e; return one(named); });
}));
firstFiles.catch(cannotStart);
Object.assign(shared, {
  canvas,
  print: (/** @type {string} */ text) => console.log(text),
  printErr: (/** @type {string} */ text) => console.warn(text),
  lvFiles: files,
  lvBuild: LUMIVARA_BUILD,
  lvDensity: density,
  lvVariant: variant,
  lvPageImages: {},
  // Once the app has let go of the pictures it did not take, the worker is not needed.
  lvDecoderEnd: decoderStop,
  // The files the app needs before its first frame, as [path, bytes]; without a sharper
  // rendering the app draws the file as named.
  lvFirstFiles: firstFiles,
  /**
   * @param {WebAssembly.Imports} imports
   * @param {(instance: WebAssembly.Instance, module: WebAssembly.Module) => void} receive
   */
  instantiateWasm(imports, receive) {
    if (files[sqliteKey]) imports.placeholder = placeholders;
    wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
      mark("lumivara-instantiated");
      appExports = instance.exports;
      appInstantiated();
      receive(instance, module);
    })).catch(cannotStart);
    return {};
  },
  onRuntimeInitialized() {
    // Keys (Escape as the back key) go to the canvas.
    canvas.focus();
    mark("lumivara-main");
  },
});
if (testHooks) shared.lvFirstNames = first.map((key) => files[key].url);
const script = document.createElement("script");
script.src = files["lumivara.js"].url;
script.onerror = () => cannotStart(files["lumivara.js"].url + " did not load");
document.body.appendChild(script);
// Once the files are asked for, so that it is ready when the pictures arrive.
if (canDecode && !decoder) decoderStart();
// On a first visit the canvas's drawing context is made while the app's files arrive, once
// the loading screen is painted: making it holds the page a while on a phone, and the app's
// renderer takes the context the canvas has. From the service worker's cache the files are
// here at once, and made early it would only hold up their start. These are the attributes
// the renderer asks for (no alpha, a depth buffer, WebGL 1); the first request decides them.
if (counting) requestAnimationFrame(() => {
  setTimeout(() => {
    try {
      canvas.getContext("webgl", {alpha: false, depth: true, stencil: false, antialias: false});
    } catch (e) { /* the renderer says why */ }
  }, 0);
});
