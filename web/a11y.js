// The page's side of the semantics mirror: real elements over the canvas, one per element of
// the app's semantics tree, placed over what the canvas draws, so that a screen reader reads
// and operates the app. They are transparent and let touches through to the canvas; a screen
// reader's activation arrives as a click and becomes the app's action. One polite live region
// says the app's announcements.
(function () {
  var root = null, live = null;
  var byId = new Map();  // id -> element
  var heads = 0;
  var canvasAt = null;
  window.addEventListener("resize", function () { canvasAt = null; });
  // Actions waiting for the app: [id, action, value]; 0 activate, 1 increment, 2 decrement,
  // 3 set value, 4 focus.
  Module.lvA11yQueue = [];
  Module.lvA11yStats = {checks: 0, checkMs: 0, changes: 0, changeMs: 0, maxChangeMs: 0, jsMs: 0};

  var reduce = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
  Module.lvReducedMotion = function () { return reduce && reduce.matches ? 1 : 0; };

  function ask(id, action, value) {
    Module.lvA11yQueue.push([id, action, value || 0]);
    if (Module.lvWakeSoon) Module.lvWakeSoon();
  }

  function setUp() {
    root = document.createElement("div");
    root.id = "lumivara-a11y";
    root.style.cssText = "position:fixed;left:0;top:0;width:100%;height:100%;overflow:hidden;" +
      "pointer-events:none;z-index:0;color:transparent;background:transparent";
    live = document.createElement("div");
    live.id = "lumivara-live";
    live.setAttribute("aria-live", "polite");
    live.setAttribute("role", "status");
    live.style.cssText = "position:absolute;left:0;top:0;width:1px;height:1px;overflow:hidden";
    root.appendChild(live);
    // One rule for every element, so that making one costs no style text of its own.
    var style = document.createElement("style");
    style.textContent = ".lv-a11y{position:absolute;margin:0;padding:0;border:0;" +
      "box-sizing:border-box;background:transparent;color:transparent;font-size:1px;" +
      "line-height:1;overflow:hidden;outline:none;appearance:none;-webkit-appearance:none}";
    document.head.appendChild(style);
    document.body.appendChild(root);
    // Escape on an element is the back key, as on the canvas.
    root.addEventListener("keydown", function (e) {
      if (e.key === "Escape") {
        Module.lvBackRequests = (Module.lvBackRequests || 0) + 1;
        if (Module.lvWakeSoon) Module.lvWakeSoon();
        e.preventDefault();
      }
    });
  }

  function make(n) {
    var el;
    switch (n.r) {
      case "button": case "imagebutton": case "link":
        el = document.createElement("button");
        el.type = "button";
        if (n.r === "link") el.setAttribute("role", "link");
        el.addEventListener("click", function (e) { e.preventDefault(); ask(el.lvId, 0); });
        break;
      case "checkbox":
        el = document.createElement("input");
        el.type = "checkbox";
        el.addEventListener("click", function (e) { e.preventDefault(); ask(el.lvId, 0); });
        break;
      case "radiogroup":
        el = document.createElement("div");
        el.setAttribute("role", "radiogroup");
        break;
      case "radio":
        el = document.createElement("div");
        el.setAttribute("role", "radio");
        el.addEventListener("click", function () { ask(el.lvId, 0); });
        el.addEventListener("keydown", function (e) {
          if (e.key === " " || e.key === "Enter") { e.preventDefault(); ask(el.lvId, 0); }
        });
        break;
      case "slider": case "stepper":
        el = document.createElement("input");
        el.type = "range";
        el.addEventListener("input", function () { ask(el.lvId, 3, Number(el.value)); });
        break;
      case "heading":
        el = document.createElement(heads++ === 0 ? "h1" : "h2");
        break;
      case "image":
        el = document.createElement("div");
        el.setAttribute("role", "img");
        break;
      case "scroll":
        el = document.createElement("div");
        break;
      default:
        el = document.createElement("p");
    }
    el.lvRole = n.r;
    el.className = "lv-a11y";
    el.addEventListener("focus", function () { ask(el.lvId, 4); });
    return el;
  }

  function fill(el, n) {
    el.lvId = n.id;
    var named = n.r === "checkbox" || n.r === "slider" || n.r === "stepper" || n.r === "image" ||
      n.r === "radiogroup";
    if (named) {
      if (el.getAttribute("aria-label") !== n.l) el.setAttribute("aria-label", n.l);
    } else if (el.textContent !== n.l && n.r !== "scroll") {
      el.textContent = n.l;
    }
    if (n.r === "checkbox") el.checked = !!n.c;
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
      el.min = n.mn; el.max = n.mx; el.step = n.st;
      if (Number(el.value) !== n.n) el.value = n.n;
      if (el.getAttribute("aria-valuetext") !== n.v) el.setAttribute("aria-valuetext", n.v);
    }
  }

  // Brings the elements in line with the tree: kept where the node stays (so a screen
  // reader's place is kept), made where it is new, removed where it has gone.
  function place(list, parent, ox, oy, s, seen) {
    var before = parent.firstChild === live ? live.nextSibling : parent.firstChild;
    list.forEach(function (n) {
      var el = byId.get(n.id);
      if (!el || el.lvRole !== n.r) {
        if (el) el.remove();
        el = make(n);
        byId.set(n.id, el);
      }
      seen.add(n.id);
      fill(el, n);
      // Style is written only where it changed, so an unchanged element costs no layout.
      var at = (n.x * s - ox) + "," + (n.y * s - oy) + "," + Math.max(1, n.w * s) + "," +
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
      var next = before.nextSibling;
      if (before !== live) before.remove();
      before = next;
    }
  }

  Module.lvA11yMirror = function (json, scale, left, top) {
    var t0 = performance.now();
    if (!root) setUp();
    // The canvas's place is read again only after the page has changed size.
    if (!canvasAt) canvasAt = Module.canvas.getBoundingClientRect();
    var canvas = canvasAt;
    var tree = JSON.parse(json);
    heads = 0;
    var seen = new Set();
    place(tree, root, -(canvas.left + left), -(canvas.top + top), scale, seen);
    byId.forEach(function (el, id) { if (!seen.has(id)) byId.delete(id); });
    Module.lvA11yStats.jsMs += performance.now() - t0;
  };

  Module.lvA11yAnnounce = function (text) {
    if (!root) setUp();
    var p = document.createElement("p");
    p.textContent = text;
    live.appendChild(p);
    while (live.childNodes.length > 3) live.removeChild(live.firstChild);
  };

  Module.lvA11yLanguage = function (tag) {
    if (tag && document.documentElement.lang !== tag) document.documentElement.lang = tag;
  };
})();
