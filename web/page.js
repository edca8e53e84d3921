// The page's side of the web platform, run before the app starts: waking the app's event
// loop, the back gesture, the screen wake lock and the preference folder in IndexedDB (the
// audio graph is web/audio.js).
(function () {
  // Any input may concern the app: its wait ends once SDL's own listeners have seen the event.
  var wake = function () {
    setTimeout(function () { if (Module.lvWake) Module.lvWake(); }, 0);
  };
  Module.lvWakeSoon = wake;
  ["pointerdown", "pointerup", "pointermove", "mousedown", "mouseup", "mousemove", "touchstart",
   "touchmove", "touchend", "touchcancel", "keydown", "keyup", "resize", "orientationchange",
   "visibilitychange", "focus", "blur", "wheel"].forEach(function (type) {
    window.addEventListener(type, wake, {capture: true, passive: true});
  });

  // The back gesture and button act as the phone's back key: the app keeps one history entry
  // of its own above the page's, and each use of it is a back key press.
  // A reload finds its entries in place: only a page without them adds them, so the history
  // holds one app entry per page however often it is loaded.
  Module.lvBackRequests = 0;
  var entry = history.state && history.state.lumivara;
  if (entry !== "app") {
    if (entry !== "base") history.replaceState({lumivara: "base"}, "");
    history.pushState({lumivara: "app"}, "");
  }
  window.addEventListener("popstate", function () {
    if (Module.lvLeaving) return;
    Module.lvBackRequests++;
    wake();
  });

  // The screen stays awake while the app asks for it; the browser drops the lock whenever the
  // page is hidden, so it is taken again when the page shows.
  Module.lvWakeWanted = false;
  var lock = null;
  Module.lvApplyWakeLock = function () {
    if (!("wakeLock" in navigator)) return;
    if (Module.lvWakeWanted && !lock && document.visibilityState === "visible") {
      lock = "pending";
      navigator.wakeLock.request("screen").then(function (l) {
        lock = l;
        l.addEventListener("release", function () { if (lock === l) lock = null; });
        if (!Module.lvWakeWanted) Module.lvApplyWakeLock();
      }, function () { lock = null; });
    } else if (!Module.lvWakeWanted && lock && lock !== "pending") {
      var held = lock;
      lock = null;
      held.release();
    }
  };
  document.addEventListener("visibilitychange", function () { Module.lvApplyWakeLock(); });

  // The preference folder is copied to IndexedDB after each save, when the page is hidden and
  // when it is left; one copy runs at a time, and a save made meanwhile is copied once that
  // one ends. The app never waits for a copy. A failed one is said once and tried again at
  // the next save; an aborted one (an exceeded quota) never calls back, so a copy without an
  // answer after a while counts as failed.
  var syncing = false, again = false, warned = false;
  Module.lvPersistFailed = Module.lvPersistFailed || false;
  var copyFailed = function (why) {
    Module.lvPersistFailed = true;
    if (!warned) { warned = true; console.warn("settings not kept in IndexedDB:", why); }
  };
  Module.lvPersist = function () {
    if (!Module.lvPreferencePath) return;
    if (Module.lvPreferencesUnread) { copyFailed("the kept copy could not be read"); return; }
    if (syncing) { again = true; return; }
    syncing = true;
    var done = false, watchdog = null;
    var finish = function (error) {
      if (done) return;
      done = true;
      clearTimeout(watchdog);
      if (error) copyFailed(error); else Module.lvPersistFailed = false;
      syncing = false;
      Module.lvLastPersist = Date.now();
      if (again) { again = false; Module.lvPersist(); }
    };
    watchdog = setTimeout(function () { finish("IndexedDB did not answer"); }, 10000);
    try { FS.syncfs(false, finish); } catch (e) { finish(e); }
  };
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && Module.lvPersist) Module.lvPersist();
  });
  window.addEventListener("pagehide", function () { if (Module.lvPersist) Module.lvPersist(); });
  Module.lvPersistIdle = function () { return !syncing && !again; };

  // One tab at a time: each tab keeps a copy of the settings of its own, and the last one
  // copied to IndexedDB would replace the other's. A later tab waits for the app's lock and
  // says, in the browser's language, that the app is open in another tab, with a button that
  // moves it here: the other tab then leaves in order, keeps its settings, and lets go.
  (function () {
    if (!navigator.locks || !window.BroadcastChannel) return;
    var name = "lumivara-app";
    var channel = new BroadcastChannel(name);
    var texts = {
      de: ["Lumivara ist in einem anderen Tab geöffnet.", "Hier öffnen"],
      en: ["Lumivara is open in another tab.", "Open it here"],
      es: ["Lumivara está abierta en otra pestaña.", "Abrir aquí"],
    };
    var said = texts[(navigator.language || "en").slice(0, 2)] || texts.en;
    var held = false, waiting = false, notice = null;
    Module.lvTabState = "asking";
    var hold = function () {
      // A tab whose app has handed over starts it afresh.
      if (Module.lvTabState === "handed over") { location.reload(); return new Promise(function () {}); }
      held = true;
      Module.lvTabState = "holding";
      if (notice) { notice.remove(); notice = null; }
      if (waiting) { waiting = false; removeRunDependency("lumivara-tab"); }
      return new Promise(function (resolve) { Module.lvReleaseTab = resolve; });
    };
    var showNotice = function () {
      if (notice || held) return;
      notice = document.createElement("div");
      notice.id = "lumivara-tab-notice";
      notice.setAttribute("role", "alertdialog");
      notice.style.cssText = "position:fixed;inset:0;z-index:2;display:flex;flex-direction:column;" +
        "align-items:center;justify-content:center;gap:16px;background:#2c2442;color:#f0e8dc;" +
        "font:18px sans-serif;text-align:center;padding:24px";
      var p = document.createElement("p");
      p.textContent = said[0];
      var button = document.createElement("button");
      button.textContent = said[1];
      button.style.cssText = "font:18px sans-serif;padding:12px 20px;border-radius:8px;border:0";
      button.addEventListener("click", function () {
        button.disabled = true;
        if (Module.lvTabState === "handed over") navigator.locks.request(name, hold);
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
    setTimeout(function () {
      if (Module.lvTabState === "asking") { Module.lvTabState = "waiting"; showNotice(); }
    }, 300);
    Module.preRun = [].concat(Module.preRun || [], [function () {
      if (!held) { waiting = true; addRunDependency("lumivara-tab"); }
    }]);
    channel.onmessage = function (e) {
      if (e.data !== "move" || !held) return;
      Module.lvMoveRequested = true;
      wake();
    };
    // Called once the app has left and saved: the copy to IndexedDB ends, then the lock goes.
    Module.lvHandedOver = function () {
      held = false;
      Module.lvTabState = "handed over";
      if (Module.lvPersist) Module.lvPersist();
      var started = Date.now();
      var letGo = function () {
        if (Module.lvPersistIdle && !Module.lvPersistIdle() && Date.now() - started < 12000) {
          setTimeout(letGo, 50);
          return;
        }
        if (Module.lvReleaseTab) Module.lvReleaseTab();
        Module.lvReleaseTab = null;
        showNotice();
      };
      letGo();
    };
  })();
})();
