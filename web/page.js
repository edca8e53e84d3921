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
        // Only what the service worker has not kept at its install: a file put again would
        // lose the compiled code the browser keeps beside it there.
        return Promise.all(used.map(function (key) {
          var url = files[key].url;
          return cache.match(url).then(function (kept) { return kept || cache.add(url); });
        }));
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
    var manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.appendChild(manifest);
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("service-worker.js").catch(function (e) {
        console.warn("no offline use:", e);
      });
    }
  };
})();
