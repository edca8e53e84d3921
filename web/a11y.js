// @ts-check
// The page's side of the semantics mirror: real elements over the canvas, one per element of
// the app's semantics tree, placed over what the canvas draws, so that a screen reader reads
// and operates the app. They are transparent and let touches through to the canvas; a screen
// reader's activation arrives as a click and becomes the app's action. One polite live region
// says the app's announcements.
import {askBack, shared, testHooks, wakeAppSoon} from "./bridge.js";

/**
 * A node of the app's semantics tree as the app sends it (platform/web/web_semantics.cpp).
 * @typedef {object} MirrorNode
 * @property {string} id
 * @property {string} r role
 * @property {string} l label
 * @property {string} [v] the value as said
 * @property {number} [n] the value
 * @property {number} [mn] minimum
 * @property {number} [mx] maximum
 * @property {number} [st] step
 * @property {boolean | number} [c] checked
 * @property {boolean | number} [d] disabled
 * @property {number} x
 * @property {number} y
 * @property {number} w
 * @property {number} h
 * @property {MirrorNode[]} [k] its children
 */
/**
 * An element of the mirror, with the node it stands for.
 * @typedef {HTMLElement & {lvId: string, lvRole?: string, lvOff?: boolean, lvAt?: string}} MirrorElement
 */

/** @type {HTMLDivElement | null} */
let root = null;
/** @type {HTMLDivElement | null} */
let live = null;
/** @type {Map<string, MirrorElement>} */
const byId = new Map();
let heads = 0;
/** @type {DOMRect | null} */
let canvasAt = null;
window.addEventListener("resize", () => { canvasAt = null; });
// Actions waiting for the app: [id, action, value]; 0 activate, 1 increment, 2 decrement,
// 3 set value, 4 focus.
shared.lvA11yQueue = [];
/** @type {import("./bridge.js").A11yStats | null} */
const stats = testHooks ? {checks: 0, checkMs: 0, changes: 0, changeMs: 0, maxChangeMs: 0, jsMs: 0} : null;
if (stats) shared.lvA11yStats = stats;

const reduce = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
shared.lvReducedMotion = () => reduce && reduce.matches ? 1 : 0;

/**
 * @param {string} id
 * @param {number} action
 * @param {number} [value]
 */
function ask(id, action, value) {
  if (shared.lvA11yQueue) shared.lvA11yQueue.push([id, action, value || 0]);
  wakeAppSoon();
}

function setUp() {
  const r = root = document.createElement("div");
  r.id = "lumivara-a11y";
  r.style.cssText = "position:fixed;left:0;top:0;width:100%;height:100%;overflow:hidden;" +
    "pointer-events:none;z-index:0;color:transparent;background:transparent";
  const l = live = document.createElement("div");
  l.id = "lumivara-live";
  l.setAttribute("aria-live", "polite");
  l.setAttribute("role", "status");
  l.style.cssText = "position:absolute;left:0;top:0;width:1px;height:1px;overflow:hidden";
  r.appendChild(l);
  // One rule for every element, so that making one costs no style text of its own.
  const style = document.createElement("style");
  style.textContent = ".lv-a11y{position:absolute;margin:0;padding:0;border:0;" +
    "box-sizing:border-box;background:transparent;color:transparent;font-size:1px;" +
    "line-height:1;overflow:hidden;outline:none;appearance:none;-webkit-appearance:none}" +
    // A range input paints its thumb despite all that (a dot in Chromium and Firefox, a circle
    // in WebKit): fully transparent, it is still read and operated as before.
    "input.lv-a11y[type=range]{opacity:0}";
  document.head.appendChild(style);
  document.body.appendChild(r);
  // Escape on an element is the back key, as on the canvas.
  r.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      askBack();
      e.preventDefault();
    }
  });
  return {root: r, live: l};
}

/**
 * @param {MirrorNode} n
 * @returns {MirrorElement}
 */
function make(n) {
  /** @type {MirrorElement} */
  let el;
  /** @param {string} tag */
  const element = (tag) => /** @type {MirrorElement} */ (document.createElement(tag));
  switch (n.r) {
    case "button": case "imagebutton": case "link": {
      const button = element("button");
      /** @type {HTMLButtonElement} */ (/** @type {unknown} */ (button)).type = "button";
      if (n.r === "link") button.setAttribute("role", "link");
      button.addEventListener("click", (e) => { e.preventDefault(); ask(button.lvId, 0); });
      el = button;
      break;
    }
    case "checkbox": {
      const box = element("input");
      /** @type {HTMLInputElement} */ (/** @type {unknown} */ (box)).type = "checkbox";
      box.addEventListener("click", (e) => { e.preventDefault(); ask(box.lvId, 0); });
      el = box;
      break;
    }
    case "radiogroup":
      el = element("div");
      el.setAttribute("role", "radiogroup");
      break;
    case "radio": {
      const radio = element("div");
      radio.setAttribute("role", "radio");
      radio.addEventListener("click", () => ask(radio.lvId, 0));
      radio.addEventListener("keydown", (e) => {
        if (e.key === " " || e.key === "Enter") { e.preventDefault(); ask(radio.lvId, 0); }
      });
      el = radio;
      break;
    }
    case "slider": case "stepper": {
      const range = element("input");
      const input = /** @type {HTMLInputElement} */ (/** @type {unknown} */ (range));
      input.type = "range";
      range.addEventListener("input", () => ask(range.lvId, 3, Number(input.value)));
      el = range;
      break;
    }
    case "heading":
      el = element(heads++ === 0 ? "h1" : "h2");
      break;
    case "image":
      el = element("div");
      el.setAttribute("role", "img");
      break;
    case "scroll":
      el = element("div");
      break;
    default:
      el = element("p");
  }
  el.lvRole = n.r;
  el.className = "lv-a11y";
  const focused = el;
  el.addEventListener("focus", () => ask(focused.lvId, 4));
  return el;
}

/**
 * @param {MirrorElement} el
 * @param {MirrorNode} n
 */
function fill(el, n) {
  el.lvId = n.id;
  const named = n.r === "checkbox" || n.r === "slider" || n.r === "stepper" || n.r === "image" ||
    n.r === "radiogroup";
  if (named) {
    if (el.getAttribute("aria-label") !== n.l) el.setAttribute("aria-label", n.l);
  } else if (el.textContent !== n.l && n.r !== "scroll") {
    el.textContent = n.l;
  }
  const input = /** @type {HTMLInputElement} */ (/** @type {unknown} */ (el));
  if (n.r === "checkbox") input.checked = !!n.c;
  if (!!el.lvOff !== !!n.d) {
    el.lvOff = !!n.d;
    if (n.d) el.setAttribute("aria-disabled", "true");
    else el.removeAttribute("aria-disabled");
  }
  if (n.r === "radio") {
    el.setAttribute("aria-checked", n.c ? "true" : "false");
    el.tabIndex = n.c ? 0 : -1;
  }
  if (n.r === "slider" || n.r === "stepper") {
    input.min = String(n.mn); input.max = String(n.mx); input.step = String(n.st);
    if (Number(input.value) !== n.n) input.value = String(n.n);
    if (el.getAttribute("aria-valuetext") !== n.v) el.setAttribute("aria-valuetext", String(n.v));
  }
}

/**
 * Brings the elements in line with the tree: kept where the node stays (so a screen
 * reader's place is kept), made where it is new, removed where it has gone.
 * @param {MirrorNode[]} list
 * @param {HTMLElement} parent
 * @param {number} ox
 * @param {number} oy
 * @param {number} s
 * @param {Set<string>} seen
 */
function place(list, parent, ox, oy, s, seen) {
  let before = parent.firstChild === live && live ? live.nextSibling : parent.firstChild;
  list.forEach((n) => {
    let el = byId.get(n.id);
    if (!el || el.lvRole !== n.r) {
      if (el) el.remove();
      el = make(n);
      byId.set(n.id, el);
    }
    seen.add(n.id);
    fill(el, n);
    // Style is written only where it changed, so an unchanged element costs no layout.
    const at = (n.x * s - ox) + "," + (n.y * s - oy) + "," + Math.max(1, n.w * s) + "," +
      Math.max(1, n.h * s);
    if (el.lvAt !== at) {
      el.lvAt = at;
      el.style.left = (n.x * s - ox) + "px";
      el.style.top = (n.y * s - oy) + "px";
      el.style.width = Math.max(1, n.w * s) + "px";
      el.style.height = Math.max(1, n.h * s) + "px";
    }
    if (el.parentNode !== parent || el !== before) parent.insertBefore(el, before);
    before = el.nextSibling;
    if (n.k) place(n.k, el, n.x * s, n.y * s, s, seen);
  });
  while (before) {
    const next = before.nextSibling;
    if (before !== live) before.remove();
    before = next;
  }
}

shared.lvA11yMirror = (json, scale, left, top) => {
  const t0 = performance.now();
  const mirror = root || setUp().root;
  // The canvas's place is read again only after the page has changed size.
  if (!canvasAt && shared.canvas) canvasAt = shared.canvas.getBoundingClientRect();
  const canvas = canvasAt || {left: 0, top: 0};
  /** @type {MirrorNode[]} */
  const tree = JSON.parse(json);
  heads = 0;
  /** @type {Set<string>} */
  const seen = new Set();
  place(tree, mirror, -(canvas.left + left), -(canvas.top + top), scale, seen);
  byId.forEach((el, id) => { if (!seen.has(id)) byId.delete(id); });
  if (stats) stats.jsMs += performance.now() - t0;
};

shared.lvA11yAnnounce = (text) => {
  const region = live || setUp().live;
  const p = document.createElement("p");
  p.textContent = text;
  region.appendChild(p);
  while (region.childNodes.length > 3 && region.firstChild) region.removeChild(region.firstChild);
};

shared.lvA11yLanguage = (tag) => {
  if (tag && document.documentElement.lang !== tag) document.documentElement.lang = tag;
};
