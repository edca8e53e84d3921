// The page's side of the web platform, run before the app starts: waking the app's event
// loop, the back gesture, the screen wake lock, the preference folder in IndexedDB and the
// audio output that browsers start only after a gesture.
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
  Module.lvBackRequests = 0;
  history.replaceState({lumivara: "base"}, "");
  history.pushState({lumivara: "app"}, "");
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

  // One audio context for the page, resumed by the first gesture (browsers keep it suspended
  // until then); the app's audio output plays into it.
  Module.SDL2 = Module.SDL2 || {};
  var Context = window.AudioContext || window.webkitAudioContext;
  if (Context) {
    try { Module.SDL2.audioContext = new Context(); } catch (e) { /* no audio in this page */ }
  }
  // A gesture unlocks it (some browsers allow that only inside a gesture's handler, and count
  // only some events as one: a phone's browser may refuse the touch's start and allow its
  // end), so each gesture tries until it is unlocked; afterwards the app's audio output runs
  // it only while a sound plays.
  Module.lvGestured = false;
  Module.lvAudioUnlocked = false;
  Module.lvAudioWanted = false;
  var gesture = function () {
    Module.lvGestured = true;
    var context = Module.SDL2.audioContext;
    if (!context) return;
    if (!Module.lvAudioUnlocked) {
      context.resume().then(function () {
        Module.lvAudioUnlocked = true;
        if (!Module.lvAudioWanted) context.suspend();
      }, function () {});
    } else if (Module.lvAudioWanted && context.state !== "running") {
      context.resume().catch(function () {});
    }
  };
  ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup", "keydown"]
    .forEach(function (type) {
      window.addEventListener(type, gesture, {capture: true, passive: true});
    });
})();
