// @ts-check
// The app's sounds on the browser's audio graph (shared.lvAudio), driven by the web audio
// device (platform/web/web_audio.cpp). Each play is a voice: a decoded buffer's source node,
// or a media element for a streamed piece, through a gain node of its own (fades) into its
// channel's gain node (volume), into the output. Plays scheduled ahead start on the audio
// clock, so they sound on time whatever the page's main thread is doing; each keeps its instant
// on the page's clock (which runs with the app's engine clock), and what has not begun is
// planned on the audio clock again whenever that may have slipped: the context resumed, the
// page shown or resumed, a long task, the two clocks seen apart. One that could sound at most
// 2 s after its instant rings at once, a later one is skipped. Each voice that stops, however
// it stops, is reported once as an event {token, kind} (kind: "end" for a natural end, "faded",
// "stopped", "skipped"); the device takes them in its main loop.
import {ClockOffset, gainAt, heardNow, LATE_TOLERANCE_MS, place} from "./audio-clock.js";
import {askStop, shared, wakeApp} from "./bridge.js";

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
 * @property {number} id its sound
 * @property {number} loops 0 once, -1 forever
 * @property {number} fadeIn seconds
 * @property {number} [due] a scheduled play's instant on the page's clock (ms)
 * @property {number} [offset] the clocks' offset it was planned with (s)
 * @property {number} start audio time it begins; Infinity for a scheduled play not planned yet
 * @property {GainNode} gain its own gain (fades)
 * @property {import("./audio-clock.js").GainPlan} plan what its gain does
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
/** @typedef {{token: number, kind: "end" | "faded" | "stopped" | "skipped"}} AudioEvent */
/**
 * The audio graph as the app's web audio device sees it.
 * @typedef {object} AudioGraph
 * @property {AudioContext | null} ctx
 * @property {GainNode | null} output the output node; the tests insert their tap after it
 * @property {Channel[]} channels by number, from 1
 * @property {Record<number, Sound>} sounds by the device's handle
 * @property {AudioEvent[]} events voices ended since the device last looked
 * @property {boolean} keep a session or introduction is shown
 * @property {boolean} ready a screen whose tap may start a sound at once is shown
 * @property {boolean} unlocked a gesture has let the context run
 * @property {boolean} gestured a gesture has happened
 * @property {boolean} said the unavailable line has been said in this session
 * @property {ConstantSourceNode | null} silence the silent source that keeps the context running
 * @property {() => void} settle runs or suspends the context as needed
 * @property {(id: number, url: string, stream: boolean) => Promise<boolean>} load
 * @property {(id: number) => void} free
 * @property {(token: number, id: number, n: number, due: number, fadeInMs: number, loops: number) => boolean} play
 * @property {(token: number) => boolean} cancel
 * @property {(n: number) => void} stop
 * @property {(n: number, ms: number) => number} fadeOut
 * @property {(n: number, volume: number) => void} setVolume
 * @property {(n: number) => boolean} playing
 * @property {(n: number) => boolean} taken
 * @property {() => AudioEvent[]} takeEvents
 * @property {(on: boolean) => void} setKeep
 * @property {(on: boolean) => void} setReady
 * @property {(text: string) => void} sayUnavailable
 */

const Context = window.AudioContext ||
  /** @type {{webkitAudioContext?: typeof AudioContext}} */ (/** @type {unknown} */ (window)).webkitAudioContext;
const CUT_S = 0.005;  // a stopped or cut sound ramps down this long, so it does not click
const REPLAN_S = 0.015;  // planned plays are placed again when the clocks have parted by more than this
const MOVE_S = 0.001;  // and those whose place has changed by more than this move
const WATCH_MS = 250;  // how often the clocks are compared while something is due or kept
const RETRY_MS = 1000;  // a resume refused is tried again after this
const LOAD_TIMEOUT_MS = 10000;  // a short sound's fetch gives up after this: the app waits for it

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
  ctx: context, output: null, channels: [], sounds: {}, events: [], keep: false, ready: false,
  unlocked: false, gestured: false, said: false, silence: null,
  settle, load, free, play, cancel, stop, fadeOut, setVolume, playing, taken,
  takeEvents, setKeep, setReady, sayUnavailable,
};
// The audio clock against the page's, from readings taken now and then.
const clock = new ClockOffset();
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

// The context runs while anything plays or is due, while a session is shown and while a
// screen whose tap may start a sound is; otherwise it is suspended, so an idle page costs
// nothing.
function busy() {
  for (let n = 1; n < audio.channels.length; n++) {
    const c = audio.channels[n];
    if (c && c.voices.length) return true;
  }
  return false;
}
let resuming = 0;  // page time of the resume under way, 0 when none is
let refusals = 0;  // resumes refused since the last that worked
function settle() {
  if (!context || !audio.unlocked) return;
  const wanted = audio.keep || audio.ready || busy();
  if (wanted && context.state !== "running") resume();
  else if (!wanted && context.state === "running") context.suspend().catch(() => {});
  watch();
}
// A resume the browser refuses (a phone call, another app holding the sound) is tried again
// every second while the sound is wanted, and at every event below; one that does not answer
// is asked again after a while.
function resume() {
  const now = performance.now();
  if (resuming && now - resuming < 3 * RETRY_MS) return;
  resuming = now;
  ctx.resume().then(() => {
    resuming = 0;
    refusals = 0;
  }, (e) => {
    resuming = 0;
    if (refusals++ === 0) console.warn("the sound could not start again; trying every second:", e);
    setTimeout(settle, RETRY_MS);
  });
}
// A phone may interrupt the context (a call, the lock screen): while it is wanted it is resumed
// as soon as the browser lets it. Once it runs again, and whenever the page shows or resumes,
// what is due is planned anew: the audio clock may have stood still meanwhile.
if (context) {
  context.addEventListener("statechange", () => {
    if (ctx.state === "running") {
      clock.reset();
      replan(true);
    } else {
      settle();
    }
  });
  const again = () => {
    settle();
    replan(true);
  };
  document.addEventListener("visibilitychange", again);
  document.addEventListener("resume", again);
  window.addEventListener("pageshow", again);
}

// While something is due or the sound is kept, the clocks are compared every WATCH_MS: a timer
// held up by a long task or a frozen page fires as soon as the page runs again.
/** @type {ReturnType<typeof setInterval> | null} */
let watcher = null;
function watch() {
  const wanted = !!context && (audio.keep || audio.ready || scheduledLeft());
  if (wanted && !watcher) {
    watcher = setInterval(() => {
      settle();
      replan(false);
    }, WATCH_MS);
  } else if (!wanted && watcher) {
    clearInterval(watcher);
    watcher = null;
  }
}
function scheduledLeft() {
  for (let n = 1; n < audio.channels.length; n++) {
    const c = audio.channels[n];
    if (c && c.voices.some((v) => v.due !== undefined && v.start > ctx.currentTime)) return true;
  }
  return false;
}

/**
 * Plans each scheduled play not yet begun on the audio clock as it now reads: at its instant,
 * at once when that is at most LATE_TOLERANCE_MS past, else not at all. Only a running context
 * is read; while it is not, a play already too late is skipped. Those planned already are
 * placed again when `force` says the clock may have slipped, or when the clocks have parted by
 * more than REPLAN_S since they were planned: then all together, so that they keep their
 * spacing on the audio clock.
 * @param {boolean} force
 */
function replan(force) {
  if (!context) return;
  const now = performance.now();
  const running = ctx.state === "running";
  let offset = 0;
  if (running) {
    const reading = heardNow(ctx, now);
    clock.add(reading.time - now / 1000, now);
    offset = /** @type {number} */ (clock.best());
  }
  /** @type {Voice[]} */
  const due = [];
  for (let n = 1; n < audio.channels.length; n++) {
    const c = audio.channels[n];
    if (!c) continue;
    for (const v of c.voices) if (v.due !== undefined && !v.done && v.start > ctx.currentTime) due.push(v);
  }
  due.sort((a, b) => /** @type {number} */ (a.due) - /** @type {number} */ (b.due));
  const again = force || (running && due.some((v) => v.start !== Infinity &&
                                                     Math.abs(/** @type {number} */ (v.offset) - offset) > REPLAN_S));
  for (const v of due) {
    const dueMs = /** @type {number} */ (v.due);
    if (!running) {
      if (now - dueMs > LATE_TOLERANCE_MS) skip(v);
      continue;
    }
    const planned = v.start !== Infinity;
    if (planned && !again) continue;
    const where = place(dueMs, now, offset + now / 1000);
    if ("skip" in where) {
      skip(v);
      continue;
    }
    const start = "at" in where ? Math.max(where.at, ctx.currentTime) : ctx.currentTime;
    v.offset = offset;
    if (planned && Math.abs(v.start - start) <= MOVE_S) continue;
    if (planned) unplan(v);
    begin(v, start);
  }
  watch();
}

/**
 * A scheduled play that could sound only too late: it never will, and the app hears so.
 * @param {Voice} v
 */
function skip(v) {
  if (v.start !== Infinity) unplan(v);
  forget(v);
  post(v, "skipped");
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
 * it can play. The service worker keeps every sound it fetches, a streamed one too.
 * @param {number} id
 * @param {string} url
 * @param {boolean} stream
 */
async function load(id, url, stream) {
  if (!context) return false;
  try {
    if (!stream) {
      // Decoded once for every load of the file still held (the lesson holds the session's
      // start gong, so that Start rings it without decoding it first).
      for (const held of Object.values(audio.sounds)) {
        if (held.url === url && held.buffer) {
          audio.sounds[id] = {url, buffer: held.buffer};
          return true;
        }
      }
      // The app waits for it: a network that does not answer must not hold it for good.
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), LOAD_TIMEOUT_MS);
      /** @type {ArrayBuffer} */
      let data;
      try {
        const response = await fetch(url, {signal: abort.signal});
        if (!response.ok) return false;
        data = await response.arrayBuffer();
      } finally {
        clearTimeout(timer);
      }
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
    return true;
  } catch (e) {
    return false;
  }
}
/** @param {number} id */
function free(id) {
  const s = audio.sounds[id];
  if (s && s.element) { s.element.removeAttribute("src"); s.element.load(); }
  delete audio.sounds[id];
}

// --- Voices -------------------------------------------------------------------------------
/**
 * @param {Voice} voice
 * @param {number} at
 * @param {number} seconds
 */
function rampDown(voice, at, seconds) {
  const g = voice.gain.gain;
  // Held at the level it would have then (a fade-in may still be under way), which an engine
  // without cancelAndHoldAtTime is told itself.
  const from = gainAt(voice.plan, at);
  if (g.cancelAndHoldAtTime) {
    g.cancelAndHoldAtTime(at);
  } else {
    g.cancelScheduledValues(at);
    g.linearRampToValueAtTime(from, at);
  }
  g.linearRampToValueAtTime(0, at + seconds);
  voice.plan.down = {at, seconds, from};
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
 * Plays sound `id` on channel n, at once (due < 0) or at the page instant `due` (ms), cutting
 * what the channel plays at that instant; a later play scheduled there cuts this one.
 * @param {number} token
 * @param {number} id
 * @param {number} n
 * @param {number} due
 * @param {number} fadeInMs
 * @param {number} loops
 */
function play(token, id, n, due, fadeInMs, loops) {
  const s = audio.sounds[id], c = channel(n);
  if (!s || !c || (!s.buffer && !s.element)) return false;
  /** @type {Voice} */
  const voice = {token, channel: n, id, loops, fadeIn: Math.max(0, fadeInMs) / 1000, start: Infinity,
                 gain: ctx.createGain(), plan: {start: 0, fadeIn: 0}, done: false};
  c.voices.push(voice);
  if (due < 0) {
    begin(voice, ctx.currentTime);
  } else {
    // Planned once the context runs (at once if it does).
    voice.due = due;
    replan(false);
  }
  settle();
  return true;
}

/**
 * Starts a voice's sound at audio time `start` (now or ahead), cutting what the channel plays
 * then; a later play planned on the channel cuts it.
 * @param {Voice} voice
 * @param {number} start
 */
function begin(voice, start) {
  const s = audio.sounds[voice.id], c = audio.channels[voice.channel];
  voice.start = start;
  voice.stopAt = undefined;
  voice.stopKind = undefined;
  voice.gain.disconnect();
  voice.gain = ctx.createGain();
  voice.gain.connect(c.gain);
  voice.plan = {start, fadeIn: voice.fadeIn, down: null};
  if (voice.fadeIn > 0) {
    voice.gain.gain.setValueAtTime(0, start);
    voice.gain.gain.linearRampToValueAtTime(1, start + voice.fadeIn);
  }
  // Who sounds at the instant is cut then; the next play planned after it cuts this one.
  /** @type {Voice | null} */
  let before = null;
  /** @type {Voice | null} */
  let after = null;
  for (const v of c.voices) {
    if (v === voice || v.start === Infinity) continue;
    if (v.start <= start && !(/** @type {number} */ (v.stopAt) <= start)) before = v;
    if (v.start > start && (!after || v.start < after.start)) after = v;
  }
  const now = ctx.currentTime;
  if (s.buffer) {
    const source = ctx.createBufferSource();
    source.buffer = s.buffer;
    const plays = voice.loops < 0 ? Infinity : voice.loops + 1;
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
    voice.loopsLeft = voice.loops;
    element.loop = voice.loops < 0;
    node.connect(voice.gain);
    // A play the browser refuses ends the voice as its end would: what waits for it goes on
    // (the introduction hands over to the session), and the channel is free.
    const refused = () => finishElement(voice, voice.stopKind || "end");
    element.onended = () => {
      if (voice.loopsLeft !== undefined && voice.loopsLeft > 0) {
        voice.loopsLeft--;
        element.currentTime = 0;
        element.play().catch(refused);
        return;
      }
      finishElement(voice, "end");
    };
    element.onerror = () => finishElement(voice, "end");
    const go = () => {
      element.currentTime = 0;
      element.play().catch(refused);
    };
    if (start > now) voice.beginTimer = setTimeout(go, (start - now) * 1000); else go();
  }
  if (before) endAt(before, start, CUT_S, "stopped");
  if (after) endAt(voice, after.start, CUT_S, "stopped");
}

/**
 * Takes back a planned play not yet begun: the one it would have cut plays on until the next
 * planned play, or its end. The voice stays on its channel, planned nowhere.
 * @param {Voice} v
 */
function unplan(v) {
  const c = audio.channels[v.channel];
  const start = v.start;
  /** @type {Voice | null} */
  let before = null;
  /** @type {Voice | null} */
  let after = null;
  for (const w of c.voices) {
    if (w === v || w.start === Infinity) continue;
    if (w.start < start && w.stopAt === start + CUT_S) before = w;
    if (w.start > start && (!after || w.start < after.start)) after = w;
  }
  if (v.source) {
    v.source.onended = null;
    try { v.source.stop(); } catch (e) { /* not begun */ }
    v.source.disconnect();
    v.source = undefined;
  }
  clearTimeout(v.timer);
  clearTimeout(v.beginTimer);
  v.gain.disconnect();
  v.start = Infinity;
  v.stopAt = undefined;
  if (before) {
    before.stopAt = undefined;
    before.stopKind = undefined;
    clearTimeout(before.timer);
    const g = before.gain.gain;
    g.cancelScheduledValues(start);
    before.plan.down = null;
    // A fade-in the cut had held goes on to its end.
    if (before.fadeIn > 0 && before.start + before.fadeIn > start) g.linearRampToValueAtTime(1, before.start + before.fadeIn);
    if (after) endAt(before, after.start, CUT_S, "stopped");
    else if (before.source) before.source.stop(before.naturalEnd === Infinity ? 1e9 : before.naturalEnd);
  }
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
      if (v.start !== Infinity) unplan(v);
      forget(v);
      post(v, "stopped");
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

// --- A session, an introduction or the lesson shown ------------------------------------------
// The context keeps running, with a silent source in it: on the lesson so that its Start rings
// at once (a context resumed takes up to 1.5 s in Firefox), in a session so that the browser
// counts the page as playing: it neither suspends the context nor throttles the page as a
// silent one. In a session the lock screen shows what plays, and its stop button ends it (a
// session as by its cancel button).
function hold() {
  const on = audio.keep || audio.ready;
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
  settle();
}
/** @param {boolean} on */
function setKeep(on) {
  audio.keep = on;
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
  hold();
}
/** @param {boolean} on */
function setReady(on) {
  audio.ready = on;
  hold();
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
