// The app's sounds on the browser's audio graph (Module.lvAudio), driven by the web audio
// device (platform/web/web_audio.cpp). Each play is a voice: a decoded buffer's source node,
// or a media element for a streamed piece, through a gain node of its own (fades) into its
// channel's gain node (volume), into the output. Plays scheduled ahead start on the audio
// clock, so they sound on time whatever the page's main thread is doing. Each voice that
// stops, however it stops, is reported once as an event {token, kind} (kind: "end" for a
// natural end, "faded", "stopped"); the device takes them in its main loop.
(function () {
  var Context = window.AudioContext || window.webkitAudioContext;
  var CUT_S = 0.005;  // a stopped or cut sound ramps down this long, so it does not click
  var audio = {
    ctx: null, output: null, channels: [], sounds: {}, events: [], keep: false,
    unlocked: false, gestured: false, said: false, silence: null, scheduledLog: [],
  };
  Module.lvAudio = audio;
  if (Context) {
    try { audio.ctx = new Context({latencyHint: "playback"}); } catch (e) { /* no audio here */ }
  }
  var ctx = audio.ctx;
  if (ctx) {
    // The output node: the browser test inserts its tap between it and the destination.
    audio.output = ctx.createGain();
    audio.output.connect(ctx.destination);
    // A browser that lets it run already (the page was opened by a gesture) has unlocked it;
    // it is suspended until something plays.
    if (ctx.state === "running") {
      audio.unlocked = true;
      Module.lvAudioUnlocked = true;
      ctx.suspend().catch(function () {});
    }
  }
  // The phone's silent switch does not mute a meditation timer.
  try { if (navigator.audioSession) navigator.audioSession.type = "playback"; } catch (e) { /* none */ }

  var wake = function () { if (Module.lvWake) Module.lvWake(); };
  function post(voice, kind) {
    if (voice.done) return;
    voice.done = true;
    audio.events.push({token: voice.token, kind: kind});
    wake();
    settle();
  }

  function channel(n) {
    var c = audio.channels[n];
    if (!c && ctx) {
      c = audio.channels[n] = {gain: ctx.createGain(), voices: [], volume: 1};
      c.gain.connect(audio.output);
    }
    return c;
  }

  // The context runs while anything plays or is due and while a session is shown; otherwise
  // it is suspended, so an idle page costs nothing.
  function busy() {
    for (var n = 1; n < audio.channels.length; n++) {
      var c = audio.channels[n];
      if (c && c.voices.length) return true;
    }
    return false;
  }
  function settle() {
    if (!ctx || !audio.unlocked) return;
    var wanted = audio.keep || busy();
    if (wanted && ctx.state !== "running") ctx.resume().catch(function () {});
    else if (!wanted && ctx.state === "running") ctx.suspend().catch(function () {});
  }
  audio.settle = settle;
  // A phone may interrupt the context (a call, the lock screen): during a session it is resumed
  // as soon as the browser lets it, and when the page shows again.
  if (ctx) {
    ctx.addEventListener("statechange", function () { if (audio.keep && ctx.state !== "running") settle(); });
    document.addEventListener("visibilitychange", settle);
  }

  // A gesture unlocks audio (some browsers count only some events as one: a phone's browser
  // may refuse the touch's start and allow its end), so each gesture tries until it is.
  var gesture = function () {
    audio.gestured = true;
    Module.lvGestured = true;
    if (!ctx) return;
    if (!audio.unlocked) {
      ctx.resume().then(function () {
        audio.unlocked = true;
        Module.lvAudioUnlocked = true;
        settle();
      }, function () {});
    } else {
      settle();
    }
  };
  ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup", "keydown"]
    .forEach(function (type) { window.addEventListener(type, gesture, {capture: true, passive: true}); });

  // --- Sounds -------------------------------------------------------------------------------
  // A short sound is decoded once; a streamed one is a media element per play. Returns whether
  // it can play. A streamed piece is also fetched whole once, so the service worker keeps it.
  audio.load = async function (id, url, stream) {
    if (!ctx) return false;
    try {
      if (!stream) {
        var response = await fetch(url);
        if (!response.ok) return false;
        var data = await response.arrayBuffer();
        var buffer = await new Promise(function (ok, fail) { ctx.decodeAudioData(data, ok, fail); });
        audio.sounds[id] = {url: url, buffer: buffer};
        return true;
      }
      var element = new Audio();
      element.preload = "auto";
      var ready = await new Promise(function (ok) {
        var timer = setTimeout(function () { ok(true); }, 5000);  // a slow network: try anyway
        element.addEventListener("loadedmetadata", function () { clearTimeout(timer); ok(true); });
        element.addEventListener("error", function () { clearTimeout(timer); ok(false); });
        element.src = url;
      });
      if (!ready) return false;
      audio.sounds[id] = {url: url, element: element};
      audio.keepOffline(url);
      return true;
    } catch (e) {
      return false;
    }
  };
  // Fetched through the service worker, which keeps what it fetches.
  audio.keepOffline = function (url) {
    if (navigator.serviceWorker && navigator.serviceWorker.controller)
      fetch(url).then(function (r) { return r.ok ? r.blob() : null; }).catch(function () {});
  };
  audio.free = function (id) {
    var s = audio.sounds[id];
    if (s && s.element) { s.element.removeAttribute("src"); s.element.load(); }
    delete audio.sounds[id];
  };

  // The context time heard now: what a play due now on the page's clock starts at.
  audio.clockNow = function () {
    if (ctx.state === "running" && ctx.getOutputTimestamp) {
      var ts = ctx.getOutputTimestamp();
      if (ts.performanceTime > 0) return ts.contextTime + (performance.now() - ts.performanceTime) / 1000;
    }
    return ctx.currentTime;
  };

  // --- Voices -------------------------------------------------------------------------------
  function rampDown(voice, at, seconds) {
    var g = voice.gain.gain;
    // Held at the level it would have then (a fade-in may still be under way).
    if (g.cancelAndHoldAtTime) {
      g.cancelAndHoldAtTime(at);
    } else {
      g.cancelScheduledValues(at);
      g.setValueAtTime(g.value, at);
    }
    g.linearRampToValueAtTime(0, at + seconds);
  }
  // Ends a voice at the audio instant `at` (a cut, a stop or a fade's end).
  function endAt(voice, at, seconds, kind) {
    voice.stopKind = kind;
    voice.stopAt = at + seconds;
    if (voice.source) {
      rampDown(voice, at, seconds);
      try { voice.source.stop(voice.stopAt); } catch (e) { /* already stopped */ }
    } else {
      rampDown(voice, Math.max(at, ctx.currentTime), seconds);
      clearTimeout(voice.timer);
      voice.timer = setTimeout(function () { finishElement(voice, kind); },
                               Math.max(0, (voice.stopAt - ctx.currentTime) * 1000));
    }
  }
  function finishElement(voice, kind) {
    if (voice.done) return;
    voice.element.pause();
    if (voice.node) voice.node.disconnect();
    if (voice.own) voice.own.inUse = false;
    else { voice.element.removeAttribute("src"); voice.element.load(); }
    forget(voice);
    post(voice, kind);
  }
  function forget(voice) {
    var c = audio.channels[voice.channel];
    if (!c) return;
    var i = c.voices.indexOf(voice);
    if (i >= 0) c.voices.splice(i, 1);
    voice.gain.disconnect();
  }
  // The voice of a channel sounding at audio time t (the last begun there), if any.
  function sounding(c, t) {
    var found = null;
    for (var i = 0; i < c.voices.length; i++) {
      var v = c.voices[i];
      if (v.start <= t && !(v.stopAt <= t)) found = v;
    }
    return found;
  }

  // Plays sound `id` on channel n, at once (when < 0) or at the audio time `when`, cutting
  // what the channel plays at that instant; a later play scheduled there cuts this one.
  audio.play = function (token, id, n, when, fadeInMs, loops) {
    var s = audio.sounds[id], c = channel(n);
    if (!s || !c) return false;
    var now = ctx.currentTime;
    var start = when < 0 || when < now ? now : when;
    var voice = {token: token, channel: n, start: start, gain: ctx.createGain(), done: false};
    voice.gain.connect(c.gain);
    if (fadeInMs > 0) {
      voice.gain.gain.setValueAtTime(0, start);
      voice.gain.gain.linearRampToValueAtTime(1, start + fadeInMs / 1000);
    }
    // Who sounds at the instant is cut then; the next play scheduled after it cuts this one.
    var before = null, after = null;
    c.voices.forEach(function (v) {
      if (v.start <= start && !(v.stopAt <= start)) before = v;
      if (v.start > start && (!after || v.start < after.start)) after = v;
    });
    if (s.buffer) {
      var source = ctx.createBufferSource();
      source.buffer = s.buffer;
      var plays = loops < 0 ? Infinity : loops + 1;
      source.loop = plays > 1;
      voice.source = source;
      voice.naturalEnd = start + plays * s.buffer.duration;
      source.connect(voice.gain);
      source.onended = function () {
        source.disconnect();
        forget(voice);
        var natural = !(voice.stopAt < voice.naturalEnd - 0.001);
        post(voice, natural ? "end" : voice.stopKind);
      };
      source.start(start);
      if (plays !== Infinity && plays > 1) source.stop(voice.naturalEnd);
    } else {
      // A media element plays from the main thread's timer; only short sounds are scheduled.
      // The loaded element plays the first play; one playing meanwhile gets an element of its own.
      var element;
      if (!s.inUse) {
        element = s.element;
        s.inUse = true;
        voice.own = s;
        if (!s.node) s.node = ctx.createMediaElementSource(element);
        voice.node = s.node;
      } else {
        element = new Audio(s.url);
        voice.node = ctx.createMediaElementSource(element);
      }
      voice.element = element;
      voice.loopsLeft = loops;
      element.loop = loops < 0;
      voice.node.connect(voice.gain);
      element.onended = function () {
        if (voice.loopsLeft > 0) { voice.loopsLeft--; element.currentTime = 0; element.play(); return; }
        finishElement(voice, "end");
      };
      element.onerror = function () { finishElement(voice, "end"); };
      var begin = function () {
        element.currentTime = 0;
        element.play().catch(function () {});
      };
      if (start > now) voice.beginTimer = setTimeout(begin, (start - now) * 1000); else begin();
    }
    c.voices.push(voice);
    if (before) endAt(before, start, CUT_S, "stopped");
    if (after) endAt(voice, after.start, CUT_S, "stopped");
    settle();
    return true;
  };

  // Cancels a play not yet begun; false when it has begun or is gone.
  audio.cancel = function (token) {
    for (var n = 1; n < audio.channels.length; n++) {
      var c = audio.channels[n];
      if (!c) continue;
      for (var i = 0; i < c.voices.length; i++) {
        var v = c.voices[i];
        if (v.token !== token) continue;
        if (v.start <= ctx.currentTime) return false;
        // The one it would have cut plays on until the next scheduled play, or its end.
        var before = null, after = null;
        c.voices.forEach(function (w) {
          if (w !== v && w.start < v.start && w.stopAt === v.start + CUT_S) before = w;
          if (w !== v && w.start > v.start && (!after || w.start < after.start)) after = w;
        });
        if (v.source) { v.source.onended = null; try { v.source.stop(); } catch (e) { /* not begun */ } v.source.disconnect(); }
        clearTimeout(v.timer);
        clearTimeout(v.beginTimer);
        forget(v);
        post(v, "stopped");
        if (before) {
          before.stopAt = undefined;
          clearTimeout(before.timer);
          before.gain.gain.cancelScheduledValues(v.start);
          if (after) endAt(before, after.start, CUT_S, "stopped");
          else if (before.source) before.source.stop(before.naturalEnd === Infinity ? 1e9 : before.naturalEnd);
        }
        return true;
      }
    }
    return false;
  };

  audio.stop = function (n) {
    var c = audio.channels[n];
    if (!c) return;
    var v = sounding(c, ctx.currentTime);
    if (v) endAt(v, ctx.currentTime, CUT_S, "stopped");
  };
  // Fades the sounding voice out; its token, or 0 when the channel is silent.
  audio.fadeOut = function (n, ms) {
    var c = audio.channels[n];
    if (!c) return 0;
    var v = sounding(c, ctx.currentTime);
    if (!v) return 0;
    endAt(v, ctx.currentTime, Math.max(ms, 1) / 1000, "faded");
    return v.token;
  };
  audio.setVolume = function (n, volume) {
    var c = channel(n);
    if (!c) return;
    c.volume = volume;
    c.gain.gain.setValueAtTime(volume, ctx.currentTime);
  };
  audio.playing = function (n) {
    var c = audio.channels[n];
    return !!(c && ctx && sounding(c, ctx.currentTime));
  };
  // Whether anything is on the channel: sounding or due.
  audio.taken = function (n) {
    var c = audio.channels[n];
    return !!(c && c.voices.length);
  };
  audio.takeEvents = function () {
    var e = audio.events;
    audio.events = [];
    return e;
  };

  // --- A session or introduction shown --------------------------------------------------------
  // The context keeps running, with a silent source in it, so that the browser counts the page
  // as playing: it neither suspends the context nor throttles the page as a silent one. The
  // lock screen shows what plays, and its stop button is the screen's way out (the back key).
  audio.setKeep = function (on) {
    audio.keep = on;
    if (ctx && on && !audio.silence) {
      audio.silence = ctx.createConstantSource();
      var mute = ctx.createGain();
      mute.gain.value = 0;
      audio.silence.connect(mute);
      mute.connect(audio.output);
      audio.silence.start();
    } else if (ctx && !on && audio.silence) {
      audio.silence.stop();
      audio.silence.disconnect();
      audio.silence = null;
    }
    if (on) audio.said = false;
    if ("mediaSession" in navigator) {
      try {
        navigator.mediaSession.metadata = on ? new MediaMetadata({
          title: "Lumivara", artist: "Lumivara",
          artwork: [{src: "icons/icon-192.png", sizes: "192x192", type: "image/png"},
                    {src: "icons/icon-512.png", sizes: "512x512", type: "image/png"}]}) : null;
        navigator.mediaSession.playbackState = on ? "playing" : "none";
        navigator.mediaSession.setActionHandler("stop", on ? function () {
          Module.lvBackRequests = (Module.lvBackRequests || 0) + 1;
          wake();
        } : null);
      } catch (e) { /* the browser lacks a part of it */ }
    }
    settle();
  };

  // Said once per session over the canvas: a sound could not be loaded.
  audio.sayUnavailable = function (text) {
    if (audio.said) return;
    audio.said = true;
    var line = document.createElement("div");
    line.className = "lumivara-notice";
    line.setAttribute("role", "status");
    line.textContent = text;
    document.body.appendChild(line);
    setTimeout(function () { line.remove(); }, 8000);
  };

  // Settings are kept past the browser's tidying of storage, asked once.
  if (navigator.storage && navigator.storage.persisted) {
    navigator.storage.persisted().then(function (kept) {
      if (!kept && navigator.storage.persist) return navigator.storage.persist();
    }).catch(function () {});
  }
})();
