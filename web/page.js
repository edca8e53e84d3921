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

// Delivery: the files the page fetched for the first screen go into the file system before
// the app starts; after the first frame the loading screen goes, the other resources arrive
// in the background (the app waits for them only when it needs one before they are here), and
// the service worker is registered and keeps every file this page used for offline starts.
(function () {
  var files = Module.lvFiles;
  if (!files) return;
  var put = function (path, data) {
    FS.mkdirTree(path.slice(0, path.lastIndexOf("/")) || "/");
    FS.writeFile(path, data);
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency("lv-first");
    Module.lvFirstFiles.then(function (list) {
      list.forEach(function (f) { put(f[0], f[1]); });
      removeRunDependency("lv-first");
    });
  });
  var packages = ["rest"];
  if (Module.lvDensity > 1 && files["rest-" + Module.lvDensity + "x.data"])
    packages.push("rest-" + Module.lvDensity + "x");
  var used = ["lumivara.js", "lumivara.wasm"].concat(Object.keys(files).filter(function (key) {
    return key.charAt(0) === "/" && Module.lvVariant(key.replace(/@[23]x/, "")) === key ||
           key.charAt(0) === "/" && !/@[23]x\./.test(key);
  }));
  packages.forEach(function (p) { used.push(p + ".json", p + ".data"); });
  // The resources on their way: only a wait for one of them is worth it.
  var coming = {};
  packages.forEach(function (p) {
    (files[p + ".data"].names || []).forEach(function (n) { coming[n] = true; });
  });
  Module.lvComing = function (name) { return !!Module.lvRest && coming[name] === true; };
  // A density's package only sharpens: without it the app draws the files as named.
  var loadPackage = function (name) {
    return name === "rest" ? fetchPackage(name) : fetchPackage(name).catch(function (e) {
      console.warn("images for this density not loaded:", e);
    });
  };
  var fetchPackage = function (name) {
    return Promise.all([fetch(files[name + ".json"].url).then(function (r) { return r.json(); }),
                        fetch(files[name + ".data"].url).then(function (r) {
                          if (!r.ok) throw new Error(name + ": " + r.status);
                          return r.arrayBuffer();
                        })]).then(function (parts) {
      var bytes = new Uint8Array(parts[1]);
      parts[0].files.forEach(function (f) { put(f.filename, bytes.subarray(f.start, f.end)); });
    });
  };
  var restDone;
  Module.lvRest = new Promise(function (resolve) { restDone = resolve; });
  window.lvRestPending = true;
  var started = false;
  var loadRest = function () {
    started = true;
    Promise.all(packages.map(loadPackage)).then(function () {
      window.lvRestPending = false;
      restDone();
      Module.lvRest = null;
      if (Module.lvWakeSoon) Module.lvWakeSoon();
      if (!("caches" in self) || !("serviceWorker" in navigator)) return;
      navigator.serviceWorker.ready.then(function () {
        return caches.open("lumivara-app");
      }).then(function (cache) {
        return cache.addAll(used.map(function (key) { return files[key].url; }));
      }).catch(function (e) { console.warn("not all files kept for offline use:", e); });
    }, function (e) {
      console.warn("resources not loaded yet, trying again:", e);
      setTimeout(loadRest, 3000);
    });
  };
  // Started by the first frame, or sooner by the app when it needs a file before then.
  Module.lvLoadRest = function () { if (!started) loadRest(); };
  Module.lvAfterFirstFrame = function () {
    var loading = document.getElementById("loading");
    if (loading) loading.remove();
    Module.canvas.style.opacity = "";
    Module.lvLoadRest();
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("service-worker.js").catch(function (e) {
        console.warn("no offline use:", e);
      });
    }
  };
})();
