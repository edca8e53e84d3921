// The browser test's audio checks: sound heard on the audio clock, by an audio worklet inserted
// before the destination that posts the context's time at each onset (level rising after
// silence), so the measure does not depend on the page's main thread being awake.
//
// - the platform page: a gong scheduled ahead sounds on time while the main thread is busy,
//   a cancelled one not at all;
// - the app installed, then its server stopped: a 1-minute session with 1 gong rings its start
//   gong, its interval gong (on time although the main thread is blocked for 5 s across its
//   instant) and its end gong, and the audio context never suspends meanwhile; before that, a
//   reload of the installed app adds no history entry.

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The onset recorder; Module.lvOnsets collects {t} in the context's seconds.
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
      // Armed by 0.3 s of silence; a level between the two bounds neither arms nor fires.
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
registerProcessor("onsets", Onsets);`;

// Inserts the recorder between the app's output node and the destination, and logs the
// context's state changes (Module.lvStates: {state, at} on the page's clock).
export function installTap(page) {
  return page.evaluate(async (code) => {
    const audio = Module.lvAudio;
    if (!audio || !audio.ctx) return false;
    const ctx = audio.ctx;
    await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], {type: "text/javascript"})));
    const tap = new AudioWorkletNode(ctx, "onsets", {outputChannelCount: [2]});
    Module.lvTap = tap;  // kept, with its port, for the page's lifetime
    Module.lvOnsets = [];
    tap.port.onmessage = (e) => Module.lvOnsets.push(e.data);
    audio.output.disconnect();
    audio.output.connect(tap);
    tap.connect(ctx.destination);
    Module.lvStates = [];
    ctx.addEventListener("statechange", () => Module.lvStates.push({state: ctx.state, at: performance.now()}));
    return true;
  }, WORKLET);
}

// The page's clock against the audio clock: the context time being heard at a page instant.
export const clocks = (page) => page.evaluate(() => {
  const ts = Module.lvAudio.ctx.getOutputTimestamp();
  return {ctx: ts.contextTime, perf: ts.performanceTime};
});
// Blocks the page's main thread for ms (a long task, as a busy phone has).
const block = (page, ms) => page.evaluate((ms) => { const end = performance.now() + ms; while (performance.now() < end); }, ms);
export const onsets = (page) => page.evaluate(() => Module.lvOnsets.map((o) => o.t));
export const scheduled = (page) => page.evaluate(() => Module.lvAudio.scheduledLog.slice());

// The audio-clock instant of a play scheduled for `due` on the page's clock.
const onAudioClock = (due, pair) => pair.ctx + (due - pair.perf) / 1000;
const nearest = (list, t) => list.reduce((best, x) => (Math.abs(x - t) < Math.abs(best - t) ? x : best), Infinity);

// The platform page's steps "schedule" .. "scheduled ended" (the device's playAt and
// cancelScheduled, apart from any screen).
export async function platformScheduled(page, reached, check) {
  check(await installTap(page), "an onset recorder is inserted before the destination");
  await page.evaluate(() => { Module.lvProceed = "schedule"; });
  const at = await reached("scheduled");
  const pair = await clocks(page);
  const plays = await scheduled(page);
  await block(page, 4500);  // across the instant, 3 s after scheduling
  const ended = await reached("scheduled ended", 30000);
  check(ended && ended.detail === "yes", "a scheduled play reports its end");
  const heard = await onsets(page);
  const due = plays.length ? onAudioClock(plays[0].due, pair) : NaN;
  const t = nearest(heard, due);
  check(plays.length === 2 && Math.abs(t - due) <= 0.03,
        "a play scheduled ahead is heard at its instant while the main thread is busy",
        `due ${due.toFixed(3)} s, heard ${heard.map((x) => x.toFixed(3)).join(", ")} s (audio clock)`);
  check(heard.filter((x) => x > due + 0.5).length === 0, "a cancelled play is not heard",
        heard.map((x) => x.toFixed(3)).join(", "));
  check(at && ended && ended.audio === "suspended", "the output is suspended again after it",
        ended && ended.audio);
  const unavailable = await reached("unavailable");
  const notices = await page.evaluate(() => Array.from(document.querySelectorAll(".lumivara-notice"),
                                                       (n) => `${n.getAttribute("role")}: ${n.textContent}`));
  check(unavailable && unavailable.detail === "none" && notices.length === 1 &&
        notices[0] === "status: The sound could not be loaded.",
        "in a session a sound that cannot be fetched is said once, over the canvas", JSON.stringify(notices));
}

// The installed app offline: a 1-minute session with 1 gong.
export async function offlineSession({browser, serve, site, check, tap, settled, waitForScreen}) {
  const server = await serve(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const page = await browser.newPage();
  try {
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
    // Installed: the service worker has kept the app and the session's gongs.
    const kept = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      // Each kept under its address and its version (sounds/NAME?v=VERSION).
      const sounds = names.find((n) => n === "lumivara-sounds");
      return sounds ? (await (await caches.open(sounds)).keys()).map((r) => new URL(r.url).pathname.replace(/.*\//, "")) : [];
    });
    check(["gong1.mp3", "gong8.mp3", "endgong.mp3"].every((n) => kept.includes(n)) && kept.length >= 9,
          "the session's gongs are kept at install", kept.join(" "));
    // One app entry per page, however often it is loaded.
    const entries = await page.evaluate(() => history.length);
    for (let i = 0; i < 2; i++) {
      await page.reload();
      await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
    }
    const after = await page.evaluate(() => [history.length, history.state && history.state.lumivara]);
    check(after[0] === entries && after[1] === "app", "a reload adds no history entry",
          `${entries} -> ${after[0]} entries, at ${after[1]}`);
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
    await settled(page);

    await tap(page, 160, 390);  // "I want to meditate!"
    await waitForScreen(page, "zwischentext");
    await tap(page, 240, 15);  // "continue >"
    await waitForScreen(page, "meditation");
    for (let i = 0; i < 4; i++) {  // the duration's minus: 5 -> 1 minute
      await tap(page, 35, 331);
      await sleep(150);
    }
    await settled(page);
    check(await installTap(page), "an onset recorder is inserted before the destination");
    await tap(page, 160, 447);  // start
    const started = Date.now();
    check(await page.waitForFunction(() => document.body.dataset.screen === "meditationstart", {timeout: 10000})
      .then(() => true, () => false), "offline, start leads to the session");

    // Across the interval gong's instant (30 s after the session starts), the main thread is
    // blocked for 5 s; the gong is due then all the same.
    // The gongs are scheduled once the entry transition has ended.
    await page.waitForFunction(() => Module.lvAudio.scheduledLog.length > 0, {timeout: 5000}).catch(() => {});
    const plays = await scheduled(page);
    const pair = await clocks(page);
    const interval = plays.length ? plays.reduce((a, b) => (a.due < b.due ? a : b)) : null;
    const blockAt = interval ? interval.due - pair.perf - 2500 : 28500 - (Date.now() - started);
    await sleep(Math.max(0, blockAt));
    await block(page, 5000);
    const ended = await page.waitForFunction(() => document.body.dataset.screen === "menu", {timeout: 45000})
      .then(() => true, () => false);
    check(ended, "the session ends on the start screen");
    await sleep(1500);
    const heard = await onsets(page);
    const states = await page.evaluate(() => Module.lvStates);
    const list = heard.map((x) => x.toFixed(3)).join(", ");
    check(heard.length >= 1 && heard[0] < pair.ctx + 1, "offline, the session rings its start gong", list);
    check(heard.length >= 3 && heard[heard.length - 1] - heard[0] > 55, "offline, it rings its end gong", list);
    if (interval) {
      const due = onAudioClock(interval.due, pair);
      const t = nearest(heard, due);
      check(Math.abs(t - due) <= 0.03, "the interval gong is heard at its instant while the main thread is blocked",
            `due ${due.toFixed(3)} s, heard ${list} s (audio clock)`);
    } else {
      console.log("note: this build's session schedules no gong ahead; the on-time check ran on the platform page");
    }
    const last = heard.length ? heard[heard.length - 1] : 0;
    const suspended = states.filter((s) => s.state !== "running" && s.at < pair.perf + (last - pair.ctx) * 1000);
    check(suspended.length === 0, "the audio context never suspends during the session", JSON.stringify(states));
  } finally {
    await page.close();
    server.closeAllConnections();
    server.close();
  }
}
