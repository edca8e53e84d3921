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

  // The preference folder is copied to IndexedDB after each save; one copy runs at a time, and
  // a save made meanwhile is copied once that one ends.
  var syncing = false, again = false;
  Module.lvPersist = function () {
    if (!Module.lvPreferencePath) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      if (error) console.warn("settings not kept in IndexedDB:", error);
      syncing = false;
      Module.lvLastPersist = Date.now();
      if (again) { again = false; Module.lvPersist(); }
    });
  };
})();
