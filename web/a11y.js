// @ts-check
// The page's side of the semantics mirror: real elements over the canvas, one per element of
// the app's semantics tree, placed over where a touch reaches what the canvas draws, so that a
// screen reader reads and operates the app. They are transparent and let touches through to
// the canvas; a screen reader's activation arrives as a click and becomes the app's action.
// The document's focus is the app's focus: the element of the app's focused node takes it
// (a new screen's heading, after a screen change), and where a screen reader puts it, the
// app's focus follows. Keys pressed on the page go to the app's focus model, as on the canvas.
// One polite live region says the app's newest announcement.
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
 * @property {string} [ds] its description, said after its name
 * @property {number} [f] 1 on the node the app's focus is on
 * @property {number} x where a touch reaches it (its hit area)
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
/** @type {HTMLDivElement | null} */
let descriptions = null;  // the descriptions' texts, hidden, named by aria-describedby
// The element the app's focus was last put on, and whether the page is putting it there now
// (its focus event is then no move of the user's).
/** @type {string | null} */
let focusedId = null;
let pushing = false;
/** @type {Map<string, MirrorElement>} */
const byId = new Map();
let heads = 0;
/** @type {DOMRect | null} */
let canvasAt = null;
window.addEventListener("resize", () => { canvasAt = null; });
// Actions waiting for the app: [id, action, value]; 0 activate, 1 increment, 2 decrement,
// 3 set value, 4 focus, 5 a key (value: its number in KEYS, plus 256 with Shift), 6 the
// touch in progress ends unused.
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

// The keys the app's focus model takes, by what the app numbers them (web_semantics.cpp).
/** @type {Record<string, number>} */
const KEYS = {Tab: 1, Enter: 2, " ": 3, ArrowLeft: 4, ArrowRight: 5, ArrowUp: 6, ArrowDown: 7,
  PageUp: 8, PageDown: 9, Home: 10, End: 11};

// Keys pressed on the page, away from the canvas (whose keys SDL reads): on the mirror's
// elements or on nothing. They move the app's focus and act through it, as on the desktop,
// and the page's focus then follows the app's; the browser does nothing of its own with them.
document.addEventListener("keydown", (e) => {
  const target = /** @type {Node | null} */ (e.target);
  const ours = target === document.body || target === document.documentElement ||
    (!!root && !!target && root.contains(target));
  if (!ours || e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.key === "Escape" || e.key === "Backspace") {
    askBack();
    e.preventDefault();
    return;
  }
  const key = KEYS[e.key];
  if (!key) return;
  e.preventDefault();
  ask("0", 5, key + (e.shiftKey ? 256 : 0));
});
// A space or return held on a button must not click it as well once let go.
document.addEventListener("keyup", (e) => {
  if ((e.key === " " || e.key === "Enter") && root && e.target && root.contains(/** @type {Node} */ (e.target)))
    e.preventDefault();
});

// A second finger is the browser's: pinch zoom. SDL's listener would cancel that touch (it
// takes every touch that begins on the canvas), so a touch of two fingers or more never reaches
// it, and the app lets go of the first finger's touch unused. One finger stays the app's.
window.addEventListener("touchstart", (e) => {
  if (e.touches.length < 2 || !shared.canvas || e.target !== shared.canvas) return;
  e.stopImmediatePropagation();
  ask("0", 6);
}, {capture: true, passive: true});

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
  const d = descriptions = document.createElement("div");
  d.hidden = true;
  document.body.appendChild(d);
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
      // The arrows move and choose through the app's focus model (the page's keys above); one
      // tab stop, the chosen one.
      const radio = element("div");
      radio.setAttribute("role", "radio");
      radio.addEventListener("click", () => ask(radio.lvId, 0));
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
      // Where the focus lands on a new screen, so that its name is said first; no tab stop.
      el.tabIndex = -1;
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
  // A screen reader (or the browser) put the focus here: the app's focus follows.
  el.addEventListener("focus", () => {
    if (pushing) return;
    focusedId = focused.lvId;
    ask(focused.lvId, 4);
  });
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
  describe(el, n.ds || "");
}

/**
 * Says a description after the element's name, from a hidden text of its own.
 * @param {MirrorElement} el
 * @param {string} text
 */
function describe(el, text) {
  const id = "lv-d-" + el.lvId;
  let d = document.getElementById(id);
  if (!text) {
    if (d) d.remove();
    if (el.hasAttribute("aria-describedby")) el.removeAttribute("aria-describedby");
    return;
  }
  if (!d && descriptions) {
    d = document.createElement("p");
    d.id = id;
    descriptions.appendChild(d);
  }
  if (d && d.textContent !== text) d.textContent = text;
  if (el.getAttribute("aria-describedby") !== id) el.setAttribute("aria-describedby", id);
}

/**
 * Puts the page's focus where the app's is: when the app's focus has moved (a key, a new
 * screen, a rebuilt row), or when the page's focus is on nothing of its own (its element was
 * replaced). Focus elsewhere on the page (a web view) stays where the user put it.
 * @param {string | null} id
 */
function follow(id) {
  if (testHooks) shared.lvA11yFocus = id;
  const el = id === null ? null : byId.get(id);
  if (!el) return;
  const active = document.activeElement;
  const nowhere = !active || active === document.body || active === shared.canvas;
  const moved = id !== focusedId;
  if (active === el || (!moved && !nowhere)) return;
  if (!nowhere && !(root && root.contains(active))) return;
  focusedId = id;
  pushing = true;
  try {
    el.focus({preventScroll: true});
  } finally {
    pushing = false;
  }
}

/**
 * The id of the node the app's focus is on, or null.
 * @param {MirrorNode[]} list
 * @returns {string | null}
 */
function focusOf(list) {
  for (const n of list) {
    if (n.f) return n.id;
    const inner = n.k ? focusOf(n.k) : null;
    if (inner) return inner;
  }
  return null;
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
    if (el.parentNode !== parent || el !== before) {
      // Moving the focused element would blur it: what lies between moves instead.
      if (el === document.activeElement && el.parentNode === parent) {
        const after = el.nextSibling;
        while (before && before !== el) {
          const next = before.nextSibling;
          parent.insertBefore(before, after);
          before = next;
        }
      } else {
        parent.insertBefore(el, before);
      }
    }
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
  byId.forEach((el, id) => {
    if (seen.has(id)) return;
    byId.delete(id);
    describe(el, "");
  });
  follow(focusOf(tree));
  if (stats) stats.jsMs += performance.now() - t0;
};

// Only the newest announcements stay: a screen reader coming to the region later reads what
// is true now, not what went before. Those the app makes in one turn of its loop (gongs a
// stalled output skipped together) are all said, each a new element, so that the same words
// said again (a second "saved") are said again.
let sameTurn = false;
shared.lvA11yAnnounce = (text) => {
  const region = live || setUp().live;
  const p = document.createElement("p");
  p.textContent = text;
  if (sameTurn) {
    region.appendChild(p);
    return;
  }
  region.replaceChildren(p);
  sameTurn = true;
  queueMicrotask(() => { sameTurn = false; });
};

shared.lvA11yLanguage = (tag) => {
  if (tag && document.documentElement.lang !== tag) document.documentElement.lang = tag;
};
