// @ts-check
// The app's sounds on the browser's audio graph (shared.lvAudio), driven by the web audio
// device (platform/web/web_audio.cpp). Each play is a voice: a decoded buffer's source node,
// or a media element for a streamed piece, through a gain node of its own (fades) into its
// channel's gain node (volume), into the output. Plays scheduled ahead start on the audio
// clock, so they sound on time whatever the page's main thread is doing. Each voice that
// stops, however it stops, is reported once as an event {token, kind} (kind: "end" for a
// natural end, "faded", "stopped"); the device takes them in its main loop.
import {askStop, shared, testHooks, wakeApp} from "./bridge.js";

/**
 * A loaded sound: a decoded buffer, or a media element that streams it.
 * @typedef {object} Sound
 * @property {string} url
 * @property {AudioBuffer} [buffer]
 * @property {HTMLAudioElement} [element]
 * @property {boolean} [inUse] its element plays a voice
 * @property {MediaElementAudioSourceNode} [node] its element's node, made once
 */
/**
 * One play of a sound on a channel.
 * @typedef {object} Voice
 * @property {number} token the device's name for the play
 * @property {number} channel
 * @property {number} start audio time it begins
 * @property {GainNode} gain its own gain (fades)
 * @property {boolean} done reported
 * @property {"faded" | "stopped"} [stopKind] how it is being ended
 * @property {number} [stopAt] audio time it ends, once an end is set
 * @property {AudioBufferSourceNode} [source] a buffer's play
 * @property {number} [naturalEnd] audio time a buffer's play ends by itself
 * @property {HTMLAudioElement} [element] a streamed play
 * @property {MediaElementAudioSourceNode} [node]
 * @property {Sound} [own] the sound whose own element it plays
 * @property {number} [loopsLeft]
 * @property {ReturnType<typeof setTimeout>} [timer] an element's end
 * @property {ReturnType<typeof setTimeout>} [beginTimer] an element's scheduled start
 */
/**
 * @typedef {object} Channel
 * @property {GainNode} gain its volume
 * @property {Voice[]} voices sounding or due, in the order they were asked for
 * @property {number} volume
 */
/** @typedef {{token: number, kind: "end" | "faded" | "stopped"}} AudioEvent */
/**
 * The audio graph as the app's web audio device sees it.
 * @typedef {object} AudioGraph
 * @property {AudioContext | null} ctx
 * @property {GainNode | null} output the output node; the tests insert their tap after it
 * @property {Channel[]} channels by number, from 1
 * @property {Record<number, Sound>} sounds by the device's handle
 * @property {AudioEvent[]} events voices ended since the device last looked
 * @property {boolean} keep a session or introduction is shown
 * @property {boolean} unlocked a gesture has let the context run
 * @property {boolean} gestured a gesture has happened
 * @property {boolean} said the unavailable line has been said in this session
 * @property {ConstantSourceNode | null} silence the silent source that keeps the context running
 * @property {Array<{token: number, due: number}> | null} scheduledLog test hook: scheduled plays, due on the page's clock
 * @property {() => void} settle runs or suspends the context as needed
 * @property {(id: number, url: string, stream: boolean) => Promise<boolean>} load
 * @property {(url: string) => void} keepOffline
 * @property {(id: number) => void} free
 * @property {() => number} clockNow the context time heard now
 * @property {(token: number, id: number, n: number, when: number, fadeInMs: number, loops: number) => boolean} play
 * @property {(token: number) => boolean} cancel
 * @property {(n: number) => void} stop
 * @property {(n: number, ms: number) => number} fadeOut
 * @property {(n: number, volume: number) => void} setVolume
 * @property {(n: number) => boolean} playing
 * @property {(n: number) => boolean} taken
 * @property {() => AudioEvent[]} takeEvents
 * @property {(on: boolean) => void} setKeep
 * @property {(text: string) => void} sayUnavailable
 */

const Context = window.AudioContext ||
  /** @type {{webkitAudioContext?: typeof AudioContext}} */ (/** @type {unknown} */ (window)).webkitAudioContext;
const CUT_S = 0.005;  // a stopped or cut sound ramps down this long, so it does not click

/** @type {AudioContext | null} */
let context = null;
if (Context) {
  try { context = new Context({latencyHint: "playback"}); } catch (e) { /* no audio here */ }
}
// Every call that uses the context comes from the device only once load() has succeeded,
// which it does only with a context.
const ctx = /** @type {AudioContext} */ (context);

/** @type {AudioGraph} */
const audio = {
  ctx: context, output: null, channels: [], sounds: {}, events: [], keep: false,
  unlocked: false, gestured: false, said: false, silence: null, scheduledLog: testHooks ? [] : null,
  settle, load, keepOffline, free, clockNow, play, cancel, stop, fadeOut, setVolume, playing, taken,
  takeEvents, setKeep, sayUnavailable,
};
shared.lvAudio = audio;
if (context) {
  // The output node: the browser test inserts its tap between it and the destination.
  audio.output = context.createGain();
  audio.output.connect(context.destination);
  // A browser that lets it run already (the page was opened by a gesture) has unlocked it;
  // it is suspended until something plays.
  if (context.state === "running") {
    audio.unlocked = true;
    context.suspend().catch(() => {});
  }
}
// The phone's silent switch does not mute a meditation timer.
try {
  const session = /** @type {{audioSession?: {type: string}}} */ (/** @type {unknown} */ (navigator)).audioSession;
  if (session) session.type = "playback";
} catch (e) { /* none */ }

/**
 * @param {Voice} voice
 * @param {AudioEvent["kind"]} kind
 */
function post(voice, kind) {
  if (voice.done) return;
  voice.done = true;
  audio.events.push({token: voice.token, kind});
  wakeApp();
  settle();
}

/** @param {number} n */
function channel(n) {
  let c = audio.channels[n];
  if (!c && context && audio.output) {
    c = audio.channels[n] = {gain: context.createGain(), voices: [], volume: 1};
    c.gain.connect(audio.output);
  }
  return c;
}

// The context runs while anything plays or is due and while a session is shown; otherwise
// it is suspended, so an idle page costs nothing.
function busy() {
  for (let n = 1; n < audio.channels.length; n++) {
    const c = audio.channels[n];
    if (c && c.voices.length) return true;
  }
  return false;
}
function settle() {
  if (!context || !audio.unlocked) return;
  const wanted = audio.keep || busy();
  if (wanted && context.state !== "running") context.resume().catch(() => {});
  else if (!wanted && context.state === "running") context.suspend().catch(() => {});
}
// A phone may interrupt the context (a call, the lock screen): during a session it is resumed
// as soon as the browser lets it, and when the page shows again.
if (context) {
  context.addEventListener("statechange", () => { if (audio.keep && ctx.state !== "running") settle(); });
  document.addEventListener("visibilitychange", settle);
}

// A gesture unlocks audio (some browsers count only some events as one: a phone's browser
// may refuse the touch's start and allow its end), so each gesture tries until it is.
const gesture = () => {
  audio.gestured = true;
  if (!context) return;
  if (!audio.unlocked) {
    context.resume().then(() => {
      audio.unlocked = true;
      settle();
    }, () => {});
  } else {
    settle();
  }
};
["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup", "keydown"]
  .forEach((type) => window.addEventListener(type, gesture, {capture: true, passive: true}));

// --- Sounds -------------------------------------------------------------------------------
/**
 * A short sound is decoded once; a streamed one is a media element per play. Returns whether
 * it can play. A streamed piece is also fetched whole once, so the service worker keeps it.
 * @param {number} id
 * @param {string} url
 * @param {boolean} stream
 */
async function load(id, url, stream) {
  if (!context) return false;
  try {
    if (!stream) {
      const response = await fetch(url);
      if (!response.ok) return false;
      const data = await response.arrayBuffer();
      /** @type {AudioBuffer} */
      const buffer = await new Promise((ok, fail) => { ctx.decodeAudioData(data, ok, fail); });
      audio.sounds[id] = {url, buffer};
      return true;
    }
    const element = new Audio();
    element.preload = "auto";
    /** @type {boolean} */
    const ready = await new Promise((ok) => {
      const timer = setTimeout(() => ok(true), 5000);  // a slow network: try anyway
      element.addEventListener("loadedmetadata", () => { clearTimeout(timer); ok(true); });
      element.addEventListener("error", () => { clearTimeout(timer); ok(false); });
      element.src = url;
    });
    if (!ready) return false;
    audio.sounds[id] = {url, element};
    keepOffline(url);
    return true;
  } catch (e) {
    return false;
  }
}
/**
 * Fetched through the service worker, which keeps what it fetches.
 * @param {string} url
 */
function keepOffline(url) {
  if (navigator.serviceWorker && navigator.serviceWorker.controller)
    fetch(url).then((r) => r.ok ? r.blob() : null).catch(() => {});
}
/** @param {number} id */
function free(id) {
  const s = audio.sounds[id];
  if (s && s.element) { s.element.removeAttribute("src"); s.element.load(); }
  delete audio.sounds[id];
}

// The context time heard now: what a play due now on the page's clock starts at.
function clockNow() {
  if (ctx.state === "running" && ctx.getOutputTimestamp) {
    const ts = ctx.getOutputTimestamp();
    if (ts.performanceTime && ts.performanceTime > 0 && ts.contextTime !== undefined)
      return ts.contextTime + (performance.now() - ts.performanceTime) / 1000;
  }
  return ctx.currentTime;
}

// --- Voices -------------------------------------------------------------------------------
/**
 * @param {Voice} voice
 * @param {number} at
 * @param {number} seconds
 */
function rampDown(voice, at, seconds) {
  const g = voice.gain.gain;
  // Held at the level it would have then (a fade-in may still be under way).
  if (g.cancelAndHoldAtTime) {
    g.cancelAndHoldAtTime(at);
  } else {
    g.cancelScheduledValues(at);
    g.setValueAtTime(g.value, at);
  }
  g.linearRampToValueAtTime(0, at + seconds);
}
/**
 * Ends a voice at the audio instant `at` (a cut, a stop or a fade's end).
 * @param {Voice} voice
 * @param {number} at
 * @param {number} seconds
 * @param {"faded" | "stopped"} kind
 */
function endAt(voice, at, seconds, kind) {
  voice.stopKind = kind;
  const stopAt = voice.stopAt = at + seconds;
  if (voice.source) {
    rampDown(voice, at, seconds);
    try { voice.source.stop(stopAt); } catch (e) { /* already stopped */ }
  } else {
    rampDown(voice, Math.max(at, ctx.currentTime), seconds);
    clearTimeout(voice.timer);
    voice.timer = setTimeout(() => finishElement(voice, kind),
                             Math.max(0, (stopAt - ctx.currentTime) * 1000));
  }
}
/**
 * @param {Voice} voice
 * @param {AudioEvent["kind"]} kind
 */
function finishElement(voice, kind) {
  if (voice.done || !voice.element) return;
  voice.element.pause();
  if (voice.node) voice.node.disconnect();
  if (voice.own) voice.own.inUse = false;
  else { voice.element.removeAttribute("src"); voice.element.load(); }
  forget(voice);
  post(voice, kind);
}
/** @param {Voice} voice */
function forget(voice) {
  const c = audio.channels[voice.channel];
  if (!c) return;
  const i = c.voices.indexOf(voice);
  if (i >= 0) c.voices.splice(i, 1);
  voice.gain.disconnect();
}
/**
 * The voice of a channel sounding at audio time t (the last begun there), if any.
 * @param {Channel} c
 * @param {number} t
 */
function sounding(c, t) {
  /** @type {Voice | null} */
  let found = null;
  for (const v of c.voices) {
    if (v.start <= t && !(/** @type {number} */ (v.stopAt) <= t)) found = v;
  }
  return found;
}

/**
 * Plays sound `id` on channel n, at once (when < 0) or at the audio time `when`, cutting
 * what the channel plays at that instant; a later play scheduled there cuts this one.
 * @param {number} token
 * @param {number} id
 * @param {number} n
 * @param {number} when
 * @param {number} fadeInMs
 * @param {number} loops
 */
function play(token, id, n, when, fadeInMs, loops) {
  const s = audio.sounds[id], c = channel(n);
  if (!s || !c) return false;
  const now = ctx.currentTime;
  const start = when < 0 || when < now ? now : when;
  /** @type {Voice} */
  const voice = {token, channel: n, start, gain: ctx.createGain(), done: false};
  voice.gain.connect(c.gain);
  if (fadeInMs > 0) {
    voice.gain.gain.setValueAtTime(0, start);
    voice.gain.gain.linearRampToValueAtTime(1, start + fadeInMs / 1000);
  }
  // Who sounds at the instant is cut then; the next play scheduled after it cuts this one.
  /** @type {Voice | null} */
  let before = null;
  /** @type {Voice | null} */
  let after = null;
  for (const v of c.voices) {
    if (v.start <= start && !(/** @type {number} */ (v.stopAt) <= start)) before = v;
    if (v.start > start && (!after || v.start < after.start)) after = v;
  }
  if (s.buffer) {
    const source = ctx.createBufferSource();
    source.buffer = s.buffer;
    const plays = loops < 0 ? Infinity : loops + 1;
    source.loop = plays > 1;
    voice.source = source;
    const naturalEnd = voice.naturalEnd = start + plays * s.buffer.duration;
    source.connect(voice.gain);
    source.onended = () => {
      source.disconnect();
      forget(voice);
      const natural = !(/** @type {number} */ (voice.stopAt) < naturalEnd - 0.001);
      post(voice, natural ? "end" : voice.stopKind || "stopped");
    };
    source.start(start);
    if (plays !== Infinity && plays > 1) source.stop(naturalEnd);
  } else if (s.element) {
    // A media element plays from the main thread's timer; only short sounds are scheduled.
    // The loaded element plays the first play; one playing meanwhile gets an element of its own.
    /** @type {HTMLAudioElement} */
    let element;
    /** @type {MediaElementAudioSourceNode} */
    let node;
    if (!s.inUse) {
      element = s.element;
      s.inUse = true;
      voice.own = s;
      if (!s.node) s.node = ctx.createMediaElementSource(element);
      node = s.node;
    } else {
      element = new Audio(s.url);
      node = ctx.createMediaElementSource(element);
    }
    voice.node = node;
    voice.element = element;
    voice.loopsLeft = loops;
    element.loop = loops < 0;
    node.connect(voice.gain);
    element.onended = () => {
      if (voice.loopsLeft !== undefined && voice.loopsLeft > 0) {
        voice.loopsLeft--;
        element.currentTime = 0;
        element.play();
        return;
      }
      finishElement(voice, "end");
    };
    element.onerror = () => finishElement(voice, "end");
    const begin = () => {
      element.currentTime = 0;
      element.play().catch(() => {});
    };
    if (start > now) voice.beginTimer = setTimeout(begin, (start - now) * 1000); else begin();
  } else {
    return false;
  }
  c.voices.push(voice);
  if (before) endAt(before, start, CUT_S, "stopped");
  if (after) endAt(voice, after.start, CUT_S, "stopped");
  settle();
  return true;
}

/**
 * Cancels a play not yet begun; false when it has begun or is gone.
 * @param {number} token
 */
function cancel(token) {
  for (let n = 1; n < audio.channels.length; n++) {
    const c = audio.channels[n];
    if (!c) continue;
    for (const v of c.voices) {
      if (v.token !== token) continue;
      if (v.start <= ctx.currentTime) return false;
      // The one it would have cut plays on until the next scheduled play, or its end.
      /** @type {Voice | null} */
      let before = null;
      /** @type {Voice | null} */
      let after = null;
      for (const w of c.voices) {
        if (w !== v && w.start < v.start && w.stopAt === v.start + CUT_S) before = w;
        if (w !== v && w.start > v.start && (!after || w.start < after.start)) after = w;
      }
      if (v.source) {
        v.source.onended = null;
        try { v.source.stop(); } catch (e) { /* not begun */ }
        v.source.disconnect();
      }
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
}

/** @param {number} n */
function stop(n) {
  const c = audio.channels[n];
  if (!c) return;
  const v = sounding(c, ctx.currentTime);
  if (v) endAt(v, ctx.currentTime, CUT_S, "stopped");
}
/**
 * Fades the sounding voice out; its token, or 0 when the channel is silent.
 * @param {number} n
 * @param {number} ms
 */
function fadeOut(n, ms) {
  const c = audio.channels[n];
  if (!c) return 0;
  const v = sounding(c, ctx.currentTime);
  if (!v) return 0;
  endAt(v, ctx.currentTime, Math.max(ms, 1) / 1000, "faded");
  return v.token;
}
/**
 * @param {number} n
 * @param {number} volume
 */
function setVolume(n, volume) {
  const c = channel(n);
  if (!c) return;
  c.volume = volume;
  c.gain.gain.setValueAtTime(volume, ctx.currentTime);
}
/** @param {number} n */
function playing(n) {
  const c = audio.channels[n];
  return !!(c && context && sounding(c, ctx.currentTime));
}
/**
 * Whether anything is on the channel: sounding or due.
 * @param {number} n
 */
function taken(n) {
  const c = audio.channels[n];
  return !!(c && c.voices.length);
}
function takeEvents() {
  const e = audio.events;
  audio.events = [];
  return e;
}

// --- A session or introduction shown --------------------------------------------------------
/**
 * The context keeps running, with a silent source in it, so that the browser counts the page
 * as playing: it neither suspends the context nor throttles the page as a silent one. The
 * lock screen shows what plays, and its stop button ends it (a session as by its cancel button).
 * @param {boolean} on
 */
function setKeep(on) {
  audio.keep = on;
  if (context && audio.output && on && !audio.silence) {
    audio.silence = context.createConstantSource();
    const mute = context.createGain();
    mute.gain.value = 0;
    audio.silence.connect(mute);
    mute.connect(audio.output);
    audio.silence.start();
  } else if (context && !on && audio.silence) {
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
      navigator.mediaSession.setActionHandler("stop", on ? askStop : null);
    } catch (e) { /* the browser lacks a part of it */ }
  }
  settle();
}

/**
 * Said once per session over the canvas: a sound could not be loaded.
 * @param {string} text
 */
function sayUnavailable(text) {
  if (audio.said) return;
  audio.said = true;
  const line = document.createElement("div");
  line.className = "lumivara-notice";
  line.setAttribute("role", "status");
  line.textContent = text;
  document.body.appendChild(line);
  setTimeout(() => line.remove(), 8000);
}

// Settings are kept past the browser's tidying of storage, asked once.
if (navigator.storage && navigator.storage.persisted) {
  navigator.storage.persisted().then((kept) => {
    if (!kept && navigator.storage.persist) return navigator.storage.persist();
  }).catch(() => {});
}
