// The browser test's audio checks, heard by the audio oracle (audio-oracle.mjs): onsets in real
// time as the audio thread renders them, never an instant the app computed.
//
// - the platform page: a gong scheduled ahead sounds on time while the main thread is busy,
//   a cancelled one not at all;
// - the app installed, then its server stopped: a 1-minute session with 1 gong rings its start
//   gong, its interval gong (on time although the main thread is blocked for 5 s across its
//   instant) and its end gong, 30 s apart, and the audio context never suspends meanwhile;
//   before that, a reload of the installed app adds no history entry.
import {installOracle, leadIns, readOracle, realNow, secs} from "./audio-oracle.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// puppeteer's page as the oracle's tab.
const asTab = (page) => ({evaluate: (fn, ...args) => page.evaluate(fn, ...args)});
// Blocks the page's main thread for ms (a long task, as a busy phone has).
const block = (page, ms) => page.evaluate((ms) => { const end = performance.now() + ms; while (performance.now() < end); }, ms);

// The platform page's steps "schedule" .. "scheduled ended" (the device's playAt and
// cancelScheduled, apart from any screen).
export async function platformScheduled(page, reached, check) {
  check(await installOracle(asTab(page)), "an onset recorder is inserted before the destination");
  await page.evaluate(() => { Module.lvProceed = "schedule"; });
  const at = await reached("scheduled");
  const origin = await page.evaluate(() => performance.timeOrigin);
  await block(page, 4500);  // across the instant, 3 s after scheduling
  const ended = await reached("scheduled ended", 30000);
  check(ended && ended.detail === "yes", "a scheduled play reports its end");
  const o = await readOracle(asTab(page));
  const [lead] = await leadIns(asTab(page), [["sounds/gong5.mp3", 1]]);
  // Heard one output latency after the audio thread renders it.
  const heard = o.onsets.map((x) => x.p - lead * 1000 + o.latency * 1000);
  const due = at ? origin + at.at + Number(at.detail) : NaN;
  const near = heard.filter((p) => Math.abs(p - due) <= 1000);
  // Late by the block would be seconds; the output's latency as the browser reports it is
  // counted in (read while the context ran: suspended, Chromium reports none of it).
  check(near.length === 1 && Math.abs(near[0] - due) <= 60,
        "a play scheduled ahead is heard at its instant while the main thread is busy",
        `heard ${secs(heard.map((p) => (p - due) / 1000))} s from it (page clock; output latency ` +
        `${(o.latency * 1000).toFixed(0)} ms)`);
  check(heard.filter((p) => p > due + 500).length === 0, "a cancelled play is not heard",
        secs(heard.map((p) => (p - due) / 1000)));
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
    check(await installOracle(asTab(page)), "an onset recorder is inserted before the destination");
    const started = await realNow(asTab(page));
    await tap(page, 160, 447);  // start
    check(await page.waitForFunction(() => document.body.dataset.screen === "meditationstart", {timeout: 10000})
      .then(() => true, () => false), "offline, start leads to the session");
    // The main thread is blocked for 5 s across the interval gong's instant (30 s after the
    // session's 300 ms entry).
    const now = await realNow(asTab(page));
    await sleep(Math.max(0, started + 28000 - now));
    await block(page, 5000);
    const ended = await page.waitForFunction(() => document.body.dataset.screen === "menu", {timeout: 45000})
      .then(() => true, () => false);
    check(ended, "the session ends on the start screen");
    await sleep(1500);
    const o = await readOracle(asTab(page));
    const [startLead, gongLead, endLead] = await leadIns(asTab(page),
      [["sounds/gong1.mp3", 0.5], ["sounds/gong1.mp3", 1], ["sounds/endgong.mp3", 0.5]]);
    const heard = o.onsets.filter((x) => x.p > started - 50);
    const list = secs(heard.map((x) => (x.p - started) / 1000));
    check(heard.length >= 1 && heard[0].p - started < 1000, "offline, the session rings its start gong",
          `${list} s after the tap`);
    check(heard.length === 3 && heard[2].p - heard[0].p > 55000, "offline, it rings its interval and end gong",
          `${list} s after the tap`);
    if (heard.length === 3) {
      const spacing = (heard[2].p / 1000 - endLead) - (heard[1].p / 1000 - gongLead);
      check(Math.abs(spacing - 30) <= 0.05,
            "the interval gong is heard at its instant while the main thread is blocked: 30 s before the end gong",
            `${spacing.toFixed(3)} s (${((heard[2].a - endLead) - (heard[1].a - gongLead)).toFixed(3)} s on the audio ` +
            `clock; start gong ${(heard[0].p / 1000 - startLead - started / 1000).toFixed(3)} s after the tap)`);
    }
    const last = heard.length ? heard[heard.length - 1].p : 0;
    const suspended = o.states.filter(([at, state]) => state !== "running" && at > started && at < last);
    check(suspended.length === 0, "the audio context never suspends during the session", JSON.stringify(o.states));
  } finally {
    await page.close();
    server.closeAllConnections();
    server.close();
  }
}
