// The phone walk that runs in each engine, and the stalls of the audio clock a phone puts a
// page through (in Chromium, which can freeze a page from outside), all heard by the audio
// oracle (audio-oracle.mjs): onsets on the audio clock compared with each other and with the
// tap, never with an instant the app computed.
//
// The walk, in one page visit: first frame; by touch to the lesson, the duration set to
// 1 minute (1 interval gong), the lesson screen drawn the same with the accessibility mirror
// hidden; a session; back to the lesson; a second session, after at least 40 s of running
// audio; then a reload keeps the duration. Each session: its start gong within 300 ms of the
// tap on Start, its interval gong and end gong 30 s apart within 50 ms (the start gong rings
// on entry, the session's time runs from the end of the 300 ms cross-fade), nothing more.
import {contentPoint} from "./engines.mjs";
import {installOracle, leadIns, readOracle, realNow, secs} from "./audio-oracle.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const SPACING_S = 0.05;        // gongs heard apart as the session's own instants are, within
const START_GONG_MS = 300;     // the start gong after the tap on Start, at most
const ENTRY_S = 0.3;           // the cross-fade into the session: its time runs from its end
const TOLERANCE_MS = 2000;     // a gong that can sound no later than this after its instant rings
const GAP_MS = 20000;          // the stalled session's gongs come this far apart

const screenIs = (tab, name, ms = 10000) =>
  tab.waitFor((n) => document.body.dataset.screen === n, ms, name).then((v) => !!v);

// Waits until no frame has been drawn for quietMs.
async function settled(tab, quietMs = 800, limitMs = 15000) {
  const end = Date.now() + limitMs;
  const frames = () => tab.evaluate(() => (window.Module && Module.lvFrames) || 0);
  let last = await frames(), since = Date.now();
  while (Date.now() < end) {
    await sleep(100);
    const now = await frames();
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= quietMs) {
      return true;
    }
  }
  return false;
}

// A tap at a point of the app's 320 x 480 content.
async function tapAt(tab, x, y) {
  const [px, py] = contentPoint(await tab.viewport(), x, y);
  await tab.tap(px, py);
}

// The steppers of the lesson as the mirror holds them: [label, value].
const steppers = (tab) => tab.evaluate(() =>
  Array.from(document.querySelectorAll("#lumivara-a11y input[type=range]"),
             (e) => [e.getAttribute("aria-label"), Number(e.value)]));

// The share of pixels of two PNG images (base64) that differ in any channel by more than a
// few levels, decoded in the page; -1 when their sizes differ.
export function differingShare(tab, a, b) {
  return tab.evaluate(async (a, b) => {
    const load = async (data) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const [x, y] = [await load(a), await load(b)];
    if (x.width !== y.width || x.height !== y.height) return -1;
    let differing = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let d = 0;
      for (let k = 0; k < 3; k++) d = Math.max(d, Math.abs(x.data[i + k] - y.data[i + k]));
      if (d > 8) differing++;
    }
    return differing / (x.width * x.height);
  }, a, b);
}

// From the start screen to the lesson.
// The day's interstitial comes only before the day's first session.
async function toLesson(tab) {
  await tapAt(tab, 160, 390);  // "I want to meditate!"
  const next = await tab.waitFor(() => ["zwischentext", "meditation"].includes(document.body.dataset.screen) &&
                                       document.body.dataset.screen, 10000);
  if (!next) return false;
  await settled(tab);
  if (next === "zwischentext") {
    await tapAt(tab, 240, 15);  // "continue >"
    if (!await screenIs(tab, "meditation")) return false;
    await settled(tab);
  }
  return true;
}

// Taps Start on the lesson and waits for the session's natural end on the start screen, then
// for the end gong's first seconds. Returns the page instant of the tap on Start.
async function session(tab, limitMs = 80000) {
  await tapAt(tab, 160, 447);
  const started = await screenIs(tab, "meditationstart");
  const ended = started && await screenIs(tab, "menu", limitMs);
  await sleep(1500);
  return ended;
}

// The onsets heard from the real time `from` (ms) on, each as {a: audio clock (s), p: real
// time (ms)}.
const heardFrom = (o, from) => o.onsets.filter((x) => x.p >= from - 50);

// The tap that started the session begun after `from`: the last tap before the session
// screen showed.
function startTap(o, from) {
  const shown = o.screens.find(([p, s]) => p > from && s === "meditationstart");
  const taps = o.taps.filter(([p]) => p > from && (!shown || p <= shown[0]));
  return taps.length ? {p: taps[taps.length - 1][0], state: taps[taps.length - 1][2]} : null;
}

// One 1-minute session with 1 interval gong, as heard: checks and returns its figures.
// leads: how long after their plays begin the start, interval and end gong are heard.
function judgeSession(engine, n, o, from, leads, check) {
  const tap = startTap(o, from);
  const heard = heardFrom(o, from);
  const list = secs(heard.map((x) => x.a));
  const [s, i, e] = heard;
  const figures = {onsets: heard.map((x) => +x.a.toFixed(3))};
  check(!!tap && tap.state === "running", `[${engine}] session ${n}: the audio runs already when Start is tapped`,
        tap ? tap.state : "no tap seen");
  check(heard.length === 3, `[${engine}] session ${n}: start, interval and end gong heard, nothing else`,
        `${list} s (audio clock)` + (heard.length === 3 ? "" : `; all onsets ${secs(o.onsets.map((x) => x.a))}; states ` +
        JSON.stringify(o.states.map(([p, st, a]) => [Math.round(p - from), st, +a.toFixed(3)]))));
  if (!s || !tap) return figures;
  const afterTap = s.p + o.latency * 1000 - tap.p;
  figures.startAfterTapMs = Math.round(afterTap);
  check(afterTap >= 0 && afterTap <= START_GONG_MS, `[${engine}] session ${n}: the start gong within ` +
        `${START_GONG_MS} ms of the tap`, `${afterTap.toFixed(0)} ms (output latency ${(o.latency * 1000).toFixed(0)} ms)`);
  if (!i || !e) return figures;
  // As the instants the plays began: in real time as the audio thread renders them, and on the
  // audio clock. The two agree while the audio clock keeps real time; where a starved machine
  // lets it fall behind, the real time is the user's.
  const [si, ii, ei] = [s.a - leads[0], i.a - leads[1], e.a - leads[2]];
  const [sp, ip, ep] = [s.p / 1000 - leads[0], i.p / 1000 - leads[1], e.p / 1000 - leads[2]];
  figures.intervalAfterStart = +(ip - sp).toFixed(3);
  figures.endAfterInterval = +(ep - ip).toFixed(3);
  figures.audioClock = {intervalAfterStart: +(ii - si).toFixed(3), endAfterInterval: +(ei - ii).toFixed(3)};
  const both = (real, audio) => `${real.toFixed(3)} s (${audio.toFixed(3)} s on the audio clock)`;
  check(Math.abs(ep - ip - 30) <= SPACING_S, `[${engine}] session ${n}: interval gong to end gong 30 s ` +
        `within ${SPACING_S * 1000} ms`, both(ep - ip, ei - ii));
  // The start gong rings at once (heard one output latency after it is played); the others are
  // heard at their instants.
  const expected = 30 + ENTRY_S - o.latency;
  check(Math.abs(ip - sp - expected) <= SPACING_S + 0.05, `[${engine}] session ${n}: start gong to interval ` +
        `gong 30 s after the entry's ${ENTRY_S} s`, both(ip - sp, ii - si));
  return figures;
}

// The walk in one engine's tab (launched by engines.mjs); returns figures for the benchmark.
export async function phoneWalk({tab, origin, check}) {
  const engine = tab.engine;
  const figures = {engine};
  const t0 = Date.now();
  await tab.goto(`${origin}/`);
  const first = await tab.waitFor(() => window.Module && Module.lvFrames >= 1, 60000);
  figures.firstFrameMs = await tab.evaluate(() => {
    const m = performance.getEntriesByName("lumivara-first-frame")[0];
    return m ? Math.round(m.startTime) : null;
  });
  check(!!first && await screenIs(tab, "menu"), `[${engine}] the start screen is shown`,
        `first frame ${figures.firstFrameMs} ms after navigation`);
  if (!first) return figures;
  await settled(tab);
  check(await installOracle(tab), `[${engine}] an onset recorder is inserted before the destination`);

  check(await toLesson(tab), `[${engine}] taps lead to the lesson`, await tab.evaluate(() => document.body.dataset.screen));
  for (let k = 0; k < 4; k++) {  // the duration's minus: 5 -> 1 minute
    await tapAt(tab, 35, 331);
    await sleep(150);
  }
  await settled(tab);
  const values = await steppers(tab);
  check(values.length >= 2 && values[0][1] === 1 && values[1][1] === 1,
        `[${engine}] the lesson is set to 1 minute with 1 gong`, JSON.stringify(values));

  // The mirror's elements draw nothing: the lesson looks the same without them.
  const shown = await tab.screenshot();
  await tab.evaluate(() => new Promise((r) => {
    document.getElementById("lumivara-a11y").style.visibility = "hidden";
    requestAnimationFrame(() => requestAnimationFrame(r));
  }));
  const bare = await tab.screenshot();
  await tab.evaluate(() => { document.getElementById("lumivara-a11y").style.visibility = ""; });
  const share = await differingShare(tab, shown, bare);
  check(share === 0, `[${engine}] the accessibility mirror draws nothing over the lesson`,
        `${(share * 100).toFixed(3)} % of pixels differ`);

  // The start and end gong on channel 2 at half volume, the interval gong on channel 1.
  const leads = await leadIns(tab, [["sounds/gong1.mp3", 0.5], ["sounds/gong1.mp3", 1], ["sounds/endgong.mp3", 0.5]]);
  figures.sessions = [];
  for (let n = 1; n <= 2; n++) {
    if (n === 2) {
      check(await toLesson(tab), `[${engine}] back to the lesson for a second session`);
      const audioNow = await tab.evaluate(() => Module.lvAudio.ctx.currentTime);
      check(audioNow >= 40, `[${engine}] the second session comes after at least 40 s of running audio`,
            `${audioNow.toFixed(1)} s`);
    }
    // The lesson starts the audio as it shows (Firefox takes up to 1.5 s for it).
    const ready = await tab.waitFor(() => Module.lvAudio.ctx.state === "running", 5000);
    check(!!ready, `[${engine}] the lesson has the audio running, for session ${n}`,
          await tab.evaluate(() => Module.lvAudio.ctx.state));
    const from = await realNow(tab);
    const ended = await session(tab);
    check(ended, `[${engine}] session ${n} ends on the start screen`);
    // Idle elsewhere, the audio lets go once the end gong has rung out (and a next start gong
    // is heard after silence).
    const released = await tab.waitFor(() => Module.lvAudio.ctx.state === "suspended", 30000);
    check(!!released, `[${engine}] the audio is released on the idle start screen after session ${n}`,
          await tab.evaluate(() => Module.lvAudio.ctx.state));
    const o = await readOracle(tab);
    figures.sessions.push(judgeSession(engine, n, o, from, leads, check));
  }
  await tab.reload();
  await tab.waitFor(() => window.Module && Module.lvFrames >= 1, 60000);
  await settled(tab);
  await toLesson(tab);
  const kept = await steppers(tab);
  check(kept.length >= 1 && kept[0][1] === 1, `[${engine}] the duration is kept across a reload`, JSON.stringify(kept));
  figures.walkSeconds = Math.round((Date.now() - t0) / 1000);
  return figures;
}

// Chromium only: one 3-minute session with 8 gongs (every 20 s), whose audio clock is stalled
// three ways as a phone does, each across a gong: the main thread blocked for 8 s (gong 2), the
// context suspended from outside with its first resume refused (gong 4), the page hidden and
// frozen for 60 s (gongs 6, 7 and 8). The gongs after each stall (3, 5 and the end gong) ring
// at their own instants, counted from the first gong, which no stall touches, within 50 ms; a
// gong whose sound came back within 2 s of its instant rings then, a later one not at all (and
// a screen reader hears so); nothing rings after the session screen has gone.
export async function chromiumStalls({tab, origin, check}) {
  await tab.goto(`${origin}/`);
  await tab.waitFor(() => window.Module && Module.lvFrames >= 1, 60000);
  await settled(tab);
  check(await installOracle(tab), "[stalls] an onset recorder is inserted before the destination");
  await toLesson(tab);
  for (let k = 0; k < 2; k++) {  // 5 -> 3 minutes
    await tapAt(tab, 35, 331);
    await sleep(150);
  }
  for (let k = 0; k < 7; k++) {  // 1 -> 8 gongs
    await tapAt(tab, 80, 395);
    await sleep(150);
  }
  await settled(tab);
  const values = await steppers(tab);
  check(values.length >= 2 && values[0][1] === 3 && values[1][1] === 8,
        "[stalls] the lesson is set to 3 minutes with 8 gongs", JSON.stringify(values));
  // A resume refused once, as after a phone call; the suspend itself is the browser's own.
  await tab.evaluate(() => {
    const ctx = Module.lvAudio.ctx;
    window.lvRefuseResume = 0;
    const resume = ctx.resume.bind(ctx);
    ctx.resume = () => {
      if (window.lvRefuseResume > 0) {
        window.lvRefuseResume--;
        window.lvRefused = performance.now();
        return Promise.reject(new DOMException("refused by the test", "InvalidStateError"));
      }
      return resume();
    };
    window.lvSuspend = AudioContext.prototype.suspend.bind(ctx);
  });
  const from = await realNow(tab);
  await tapAt(tab, 160, 447);
  check(await screenIs(tab, "meditationstart"), "[stalls] Start leads to the session");
  // Roughly where the session's time begins (the end of its entry), to place the stalls.
  const shownAt = await tab.evaluate((f) => {
    const s = window.lvOracle.screens.find(([p, n]) => p > f && n === "meditationstart");
    return s ? s[0] : performance.timeOrigin + performance.now();
  }, from);
  const zero = shownAt + ENTRY_S * 1000;
  const untilPage = async (ms) => {
    const now = await realNow(tab);
    if (zero + ms > now) await sleep(zero + ms - now);
  };
  const cdp = await tab.page.createCDPSession();
  // The page that will be in front while this one is frozen, ready beforehand.
  const other = await tab.browser.newPage();
  await tab.page.bringToFront();
  await untilPage(36000);
  const blocked = await tab.evaluate(() => {
    const from = performance.timeOrigin + performance.now(), end = performance.now() + 8000;
    while (performance.now() < end);
    return [from, performance.timeOrigin + performance.now()];
  });
  await untilPage(79850);
  await tab.evaluate(() => { window.lvRefuseResume = 1; return window.lvSuspend().then(() => true); });
  // As a phone does to a tab in the background: another in front, this one frozen, then back.
  await untilPage(105000);
  await other.bringToFront();
  await cdp.send("Page.setWebLifecycleState", {state: "frozen"});
  await sleep(60000);
  await cdp.send("Page.setWebLifecycleState", {state: "active"});
  await tab.page.bringToFront();
  await other.close();
  const ended = await screenIs(tab, "menu", 40000);
  check(ended, "[stalls] the session ends on the start screen");
  await sleep(4000);
  const o = await readOracle(tab);
  const heard = o.onsets.filter((x) => x.p >= from - 50);
  const gone = o.screens.find(([p, n]) => p > zero && n === "menu");
  const refused = await tab.evaluate(() => window.lvRefused || 0);
  const slips = o.slips.filter((x) => x.back > zero);
  console.log(`[stalls] heard ${secs(heard.map((x) => (x.p - zero) / 1000))} s into the session; the audio clock ` +
              `fell behind ${slips.map((x) => `${(x.slip / 1000).toFixed(3)} s by ${((x.back - zero) / 1000).toFixed(1)} s`)
                .join(", ")}`);
  check(refused > 0, "[stalls] the test refused one resume");
  const near = (t, ms) => heard.filter((x) => Math.abs(x.p - t) <= ms);
  const [first] = near(zero + GAP_MS, 1000);
  check(!!first, "[stalls] the first gong rings");
  if (!first) return {};
  const due = (k) => first.p + (k - 1) * GAP_MS;  // k = 9: the end gong
  const figures = {};
  for (const k of [3, 5, 9]) {
    const [at] = near(due(k), 2500);
    figures[k === 9 ? "end" : `gong${k}`] = at ? Math.round(at.p - due(k)) : null;
    check(!!at && Math.abs(at.p - due(k)) <= SPACING_S * 1000,
          `[stalls] ${k === 9 ? "the end gong" : `gong ${k}`}, after a stall, rings at its own instant`,
          at ? `${(at.p - due(k)).toFixed(0)} ms from it` : "not heard");
  }
  // The gongs a stall reached: the audio clock lost `slip` ms up to the real time `back`. Where
  // the stall lasted as long as it lost (a suspended or frozen page), the sound came back then:
  // a gong due in it rings at once if that is at most 2 s after its instant, else not at all.
  const stallOver = (t) => slips.find((x) => x.back - x.slip <= t + 100 && x.back >= t - 100);
  for (const k of [2, 4, 6, 7, 8]) {
    const stall = stallOver(due(k));
    // Heard before the next gong's instant, if at all.
    const [at] = heard.filter((x) => x.p > due(k) - 100 && x.p < due(k) + GAP_MS - 1000);
    figures[`gong${k}`] = at ? Math.round(at.p - due(k)) : "skipped";
    const told = o.said.some(([, text]) => text.includes(`Gong ${k} of 8 skipped`));
    // While the main thread is blocked the page cannot plan anew: a gong in the block may come as
    // late as the audio clock fell behind in it up to then.
    const inBlock = due(k) >= blocked[0] && due(k) <= blocked[1];
    const behind = inBlock ? slips.filter((x) => x.back >= blocked[0] && x.back <= due(k) + 100)
      .reduce((sum, x) => sum + x.slip, 0) : 0;
    const late = stall ? stall.back - due(k) : behind;
    const what = stall ? `its sound back ${(late / 1000).toFixed(1)} s after its instant`
      : inBlock ? `the main thread blocked, the audio clock ${Math.round(behind)} ms behind by then` : "no stall reached it";
    if (late <= TOLERANCE_MS) {
      check(!!at && at.p - due(k) <= Math.max(late, 0) + SPACING_S * 1000 && !told, `[stalls] gong ${k} (${what}) rings`,
            at ? `${(at.p - due(k)).toFixed(0)} ms after its instant` : "not heard");
    } else {
      check(!at && told, `[stalls] gong ${k} (${what}) is skipped, and a screen reader hears so`,
            at ? `heard ${(at.p - due(k)).toFixed(0)} ms after its instant` : told ? "" : JSON.stringify(o.said.map(([, t]) => t)));
    }
  }
  // The end gong rings as the screen goes; nothing after it.
  const after = heard.filter((x) => gone && x.p > gone[0] + 100 && Math.abs(x.p - due(9)) > SPACING_S * 1000);
  check(!!gone && after.length === 0, "[stalls] nothing rings after the session screen has gone",
        secs(after.map((x) => (x.p - zero) / 1000)));
  return figures;
}
