// What the user hears, measured apart from the app: an audio worklet inserted before the
// destination notes each onset (the level rising after silence) on the audio thread, with the
// audio clock's time and the real time (Date.now(), which a worklet has) at which the audio
// thread renders it. The real time holds where the audio clock does not keep it: a frozen or
// suspended page stops the audio clock, a starved machine lets it fall behind; and it needs the
// page's main thread for nothing, so it holds while that thread is blocked or throttled. The
// worklet also notes each time the audio clock has fallen behind the real time by more than
// 60 ms (a slip: how much, and when the sound came back). Beside it the page notes each tap,
// each state of the context, each screen shown and each line of the live region, on the same
// real time. Nothing here reads what the app planned: onsets are compared with each other and
// with the tap.

// Real times are ms since 1970; `lead` is the least of (real time - audio time) over the last
// half second of render quanta: the audio thread renders a callback's quanta in one burst, so
// the least is the quantum rendered earliest against its audio time, as every one of them is
// heard. An onset's real time is its audio time plus that.
const WORKLET = `
class Onsets extends AudioWorkletProcessor {
  constructor() {
    super();
    this.quiet = 0;
    this.armed = true;
    this.leads = [];
  }
  process(inputs, outputs) {
    const input = inputs[0], output = outputs[0];
    for (let c = 0; c < output.length; c++) {
      if (input[c]) output[c].set(input[c]); else output[c].fill(0);
    }
    const real = Date.now(), lead = real - currentTime * 1000;
    let least = Infinity;
    for (const l of this.leads) least = Math.min(least, l);
    if (this.leads.length && lead > least + 60) {
      this.port.postMessage({slip: lead - least, back: real});
      this.leads = [];
      least = Infinity;
    }
    this.leads.push(lead);
    if (this.leads.length > 0.5 * sampleRate / 128) this.leads.shift();
    least = Math.min(least, lead);
    const n = output[0].length;
    for (let i = 0; i < n; i++) {
      let v = 0;
      for (let c = 0; c < input.length; c++) v = Math.max(v, Math.abs(input[c][i]));
      if (v > 0.01) {
        if (this.armed) {
          const t = currentTime + i / sampleRate;
          this.port.postMessage({t, real: t * 1000 + least});
        }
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
    const o = window.lvOracle = {node, onsets: [], slips: [], taps: [], states: [], screens: [], said: [],
                                 latency: 0};
    // The output's latency as the browser reports it while it plays, noted with each onset (its
    // message comes while the sound is heard): a context being suspended reports less (Chromium
    // drops its output latency to 0 before it says so), and the checks read the records after
    // the app has suspended it.
    const latency = () => (ctx.outputLatency || 0) + (ctx.baseLatency || 0);
    node.port.onmessage = (e) => {
      if (e.data.slip) {
        o.slips.push({slip: e.data.slip, back: e.data.back});
      } else {
        o.onsets.push({a: e.data.t, p: e.data.real, l: latency()});
        o.latency = latency();
      }
    };
    audio.output.disconnect();
    audio.output.connect(node);
    node.connect(ctx.destination);
    const now = () => performance.timeOrigin + performance.now();
    ctx.addEventListener("statechange", () => o.states.push([now(), ctx.state, ctx.currentTime]));
    for (const type of ["pointerdown", "touchstart", "mousedown"]) {
      window.addEventListener(type, (e) => {
        // When the touch happened, which a busy page may handle later.
        const at = performance.timeOrigin + e.timeStamp;
        const last = o.taps[o.taps.length - 1];
        if (!last || at - last[0] > 100) o.taps.push([at, ctx.currentTime, ctx.state]);
      }, {capture: true, passive: true});
    }
    o.screens.push([now(), document.body.dataset.screen || ""]);
    new MutationObserver(() => o.screens.push([now(), document.body.dataset.screen || ""]))
      .observe(document.body, {attributes: true, attributeFilter: ["data-screen"]});
    // What the live region says, as a screen reader hears it: each line as it is added.
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) {
          const live = document.getElementById("lumivara-live");
          if (live && live.contains(n) && n.textContent) o.said.push([now(), n.textContent]);
        }
      }
    }).observe(document.body, {childList: true, subtree: true});
    return true;
  }, WORKLET);
}

// Everything recorded so far, with the context's latency as it reported it at the last onset
// (each onset has its own as `l`); `now` is the real time (ms since 1970).
export function readOracle(tab) {
  return tab.evaluate(() => {
    const o = window.lvOracle, ctx = Module.lvAudio.ctx;
    return {onsets: o.onsets.slice(), slips: o.slips.slice(), taps: o.taps.slice(),
            states: o.states.slice(), screens: o.screens.slice(), said: o.said.slice(),
            now: performance.timeOrigin + performance.now(), audioNow: ctx.currentTime, state: ctx.state,
            latency: o.latency || (ctx.outputLatency || 0) + (ctx.baseLatency || 0)};
  });
}

// The real time now, as the oracle's records have it.
export const realNow = (tab) => tab.evaluate(() => performance.timeOrigin + performance.now());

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
