// What the user hears, measured apart from the app: an audio worklet inserted before the
// destination posts the audio clock's time at each onset (the level rising after silence),
// on the audio thread, so the measure holds while the page's main thread sleeps or is busy.
// Beside it the test samples the page's clock against the audio clock (performance.now() and
// the context's currentTime, read together every 25 ms while the page runs), which maps an
// onset to the page's clock also across a stretch where the audio clock stood still; and it
// notes each tap, each state of the context and each screen shown. Nothing here reads what the
// app planned: onsets are compared with each other and with the tap.

// The onset recorder: armed by 0.3 s of silence; a level between the two bounds neither arms
// nor fires.
const WORKLET = `
class Onsets extends AudioWorkletProcessor {
  constructor() { super(); this.quiet = 0; this.armed = true; }
  process(inputs, outputs) {
    const input = inputs[0], output = outputs[0];
    for (let c = 0; c < output.length; c++) {
      if (input[c]) output[c].set(input[c]); else output[c].fill(0);
    }
    const n = output[0].length;
    for (let i = 0; i < n; i++) {
      let v = 0;
      for (let c = 0; c < input.length; c++) v = Math.max(v, Math.abs(input[c][i]));
      if (v > 0.01) {
        if (this.armed) this.port.postMessage({t: currentTime + i / sampleRate});
        this.armed = false;
        this.quiet = 0;
      } else if (v < 0.002) {
        if (++this.quiet > 0.3 * sampleRate) this.armed = true;
      } else {
        this.quiet = 0;
      }
    }
    return true;
  }
}
registerProcessor("lumivara-onsets", Onsets);`;

// Inserts the recorder between the app's output node and the destination (window.lvOracle).
export function installOracle(tab) {
  return tab.evaluate(async (code) => {
    const audio = window.Module && Module.lvAudio;
    if (!audio || !audio.ctx) return false;
    const ctx = audio.ctx;
    await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], {type: "text/javascript"})));
    const node = new AudioWorkletNode(ctx, "lumivara-onsets", {outputChannelCount: [2]});
    const o = window.lvOracle = {node, onsets: [], samples: [], taps: [], states: [], screens: [], said: []};
    node.port.onmessage = (e) => o.onsets.push(e.data.t);
    audio.output.disconnect();
    audio.output.connect(node);
    node.connect(ctx.destination);
    const now = () => performance.now();
    ctx.addEventListener("statechange", () => o.states.push([now(), ctx.state, ctx.currentTime]));
    setInterval(() => { if (ctx.state === "running") o.samples.push([now(), ctx.currentTime]); }, 25);
    // What the live region says, as a screen reader hears it: each line as it is added.
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) {
          const live = document.getElementById("lumivara-live");
          if (live && live.contains(n) && n.textContent) o.said.push([now(), n.textContent]);
        }
      }
    }).observe(document.body, {childList: true, subtree: true});
    for (const type of ["pointerdown", "touchstart", "mousedown"]) {
      window.addEventListener(type, () => {
        const last = o.taps[o.taps.length - 1];
        if (!last || now() - last[0] > 100) o.taps.push([now(), ctx.currentTime, ctx.state]);
      }, {capture: true, passive: true});
    }
    o.screens.push([now(), document.body.dataset.screen || ""]);
    new MutationObserver(() => o.screens.push([now(), document.body.dataset.screen || ""]))
      .observe(document.body, {attributes: true, attributeFilter: ["data-screen"]});
    return true;
  }, WORKLET);
}

// Everything recorded so far, with the context's latency as it reports it.
export function readOracle(tab) {
  return tab.evaluate(() => {
    const o = window.lvOracle, ctx = Module.lvAudio.ctx;
    return {onsets: o.onsets.slice(), samples: o.samples.slice(), taps: o.taps.slice(),
            states: o.states.slice(), screens: o.screens.slice(), said: o.said.slice(), now: performance.now(),
            audioNow: ctx.currentTime, state: ctx.state,
            latency: (ctx.outputLatency || 0) + (ctx.baseLatency || 0)};
  });
}

// The stretches in which the audio clock ran with the page's clock, split where it stood still
// (or jumped) by more than 40 ms: a single reading lags the audio clock's rendering by up to one
// of the browser's audio callbacks (25 ms), a stall moves the two clocks apart for good.
export function segments(samples) {
  const out = [];
  let seg = null;
  for (const [p, a] of samples) {
    const offset = p / 1000 - a;
    if (!seg || offset > seg.least + 0.04 || offset < seg.least - 0.04) {
      seg = {fromA: a, toA: a, fromP: p, toP: p, least: offset, samples: []};
      out.push(seg);
    }
    seg.toA = a;
    seg.toP = p;
    seg.least = Math.min(seg.least, offset);
    seg.samples.push([p, a]);
  }
  return out;
}

// The page-clock instant (ms) of audio-clock time t: by the readings of its stretch in the 3 s
// after it (before it, where the page read nothing after it), the least lagging of them.
export function toPage(segs, t) {
  let seg = null;
  for (const s of segs) if (s.fromA <= t + 0.05) seg = s;
  if (!seg) return NaN;
  const offsets = (from, to) => seg.samples.filter(([, a]) => a >= from && a <= to).map(([p, a]) => p / 1000 - a);
  let near = offsets(t, t + 3);
  if (!near.length) near = offsets(t - 3, t);
  if (!near.length) near = [seg.least];
  return (t + Math.min(...near)) * 1000;
}

// The audio clock stood still (or the context was not running) between these page instants.
export function stalls(segs) {
  const out = [];
  for (let i = 1; i < segs.length; i++) out.push({fromP: segs[i - 1].toP, toP: segs[i].fromP});
  return out;
}

export const secs = (list) => list.map((x) => (typeof x === "number" ? x.toFixed(3) : x)).join(", ");

// How long after its start each sound's level first passes the recorder's threshold when
// played at the given volume: [url, volume] -> seconds. Decoded here as the page decodes them
// (an MP3 decoder may keep or trim the encoder's padding), so the onsets of two sounds can be
// compared as the instants their plays began.
export function leadIns(tab, sounds) {
  return tab.evaluate(async (sounds) => {
    const ctx = Module.lvAudio.ctx;
    const out = [];
    for (const [url, volume] of sounds) {
      const data = await (await fetch(url)).arrayBuffer();
      const buffer = await new Promise((ok, fail) => ctx.decodeAudioData(data, ok, fail));
      let first = buffer.length;
      for (let c = 0; c < buffer.numberOfChannels; c++) {
        const x = buffer.getChannelData(c);
        for (let i = 0; i < Math.min(first, x.length); i++) {
          if (Math.abs(x[i]) * volume > 0.01) { first = i; break; }
        }
      }
      out.push(first / buffer.sampleRate);
    }
    return out;
  }, sounds);
}
