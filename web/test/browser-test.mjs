// The web build in a real browser: Debian's chromium, headless, driven by puppeteer-core on a
// 127.0.0.1 server. Checks the first settled frame against the desktop app's screenshot of the
// same (new) store, a tap path to the lesson and back, a setting kept across a browser restart
// with the same profile, the start gong of the tap that starts a session, the back button, that
// the idle start screen draws no frames and a session only a few a second, the canvas at
// another size and pixel ratio, and an offline start.
//
// With --check, the web platform's pieces run one by one on a page of their own, apart from any
// screen: web views, wake lock, store pages, a sound fetched when first needed, and the audio
// output heard through an analyser.
//
// Before it, the phone walk in all three engines (Chromium, Firefox ESR, WebKitGTK) and
// Chromium's stalls of the audio clock (web/test/engine-runs.mjs), their sound going to a
// PulseAudio null sink the test starts and stops itself.
//
// node browser-test.mjs --site DIR --desktop FILE [--runner FILE] [--check DIR] [--chromium FILE]
//                       [--engines none|chromium,firefox,webkit,stalls]
// (--runner: the scenario runner, which lists the app's screens for the accessibility audit)
// Exits 0 when all checks pass, 1 when one fails, 77 when something it needs is missing.
import {spawnSync} from "node:child_process";
import {existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

import {asAPhone} from "./phone.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith("--")) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
const site = args.site;
const desktop = args.desktop;
const chromium = args.chromium || "/usr/bin/chromium";
const checkPage = args.check;  // the platform check's page (optional)

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}
if (!site || !existsSync(join(site, "index.html"))) skip(`no web build in ${site} (make web)`);
if (!existsSync(chromium)) skip(`no ${chromium} (make web installs it)`);
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  skip("puppeteer-core is not installed (make test-web-setup)");
}
const {serve: serveSite} = await import(join(here, "..", "serve.mjs"));
// Every server of the tests has the page keep its test hooks.
const serve = (folder, port, log, options = {}) => serveSite(folder, port, log, {...options, testHooks: true});
const {polishChecks} = await import(join(here, "polish-checks.mjs"));
const {runEngines} = await import(join(here, "engine-runs.mjs"));
const {startPulse} = await import(join(here, "pulse.mjs"));
const {journalChecks} = await import(join(here, "journal-checks.mjs"));
const audioChecks = await import(join(here, "audio-checks.mjs"));
const {a11yChecks} = await import(join(here, "a11y-checks.mjs"));

const failures = [];
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  if (!ok) failures.push(what);
}

const work = mkdtempSync(join(tmpdir(), "lumivara-web-test-"));
const profile = join(work, "profile");
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const width = 320, height = 480;
let browser;
// The browsers' sound goes to a null sink of the test's own, in real time.
const pulse = await startPulse(join(work, "pulse"));
if (!pulse) console.log("note: no PulseAudio server; the browsers play to no sound card");
const soundEnv = pulse ? pulse.env : {};
// The phone walk in every engine, and Chromium's stalls of the audio clock, first, each in a
// browser of its own beside the others (web/test/engine-runs.mjs); not beside the checks below,
// whose load would starve their sound on a small machine.
if (args.engines !== "none") {
  await runEngines({origin, work, check, pulse, engines: args.engines ? args.engines.split(",") : undefined})
    .catch((e) => check(false, "the engines' walks ran to their end", e.stack || String(e)));
}

async function launch() {
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    env: {...process.env, ...soundEnv, LANG: "en_US.UTF-8", LANGUAGE: "en_US"},
    // The browser's background throttling stays on, and the sound is played, as on a phone.
    ...asAPhone,
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--autoplay-policy=user-gesture-required", "--no-first-run"],
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: 1});
  page.on("pageerror", (e) => console.log("page error:", e.message));
  return page;
}

const frames = (page) => page.evaluate(() => (window.Module && Module.lvFrames) || 0);
const screen = (page) => page.evaluate(() => document.body.dataset.screen || "");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A tap is a touch, as on a phone.
const tap = (page, x, y) => page.touchscreen.tap(x, y);

// Waits until no frame has been drawn for quietMs (the screen has settled).
async function settled(page, quietMs = 800, limitMs = 15000) {
  const end = Date.now() + limitMs;
  let last = await frames(page), since = Date.now();
  while (Date.now() < end) {
    await sleep(100);
    const now = await frames(page);
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= quietMs) {
      return true;
    }
  }
  return false;
}

async function waitForScreen(page, name, limitMs = 10000) {
  try {
    await page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: limitMs}, name);
    await settled(page);
    return true;
  } catch {
    return false;
  }
}

// The share of pixels of two PNG images (base64) that differ by more than a few levels in
// some channel, compared in the page; -1 when their sizes differ.
function differingShare(page, a, b) {
  return page.evaluate(async (a, b) => {
    const load = async (data) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height);
    };
    const [x, y] = [await load(a), await load(b)];
    if (x.width !== y.width || x.height !== y.height) return -1;
    let differing = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let d = 0;
      for (let k = 0; k < 3; k++) d = Math.max(d, Math.abs(x.data[i + k] - y.data[i + k]));
      if (d > 24) differing++;
    }
    return differing / (x.width * x.height);
  }, a, b);
}

// An analyser on the app's audio output node, as Module.lvAnalyser.
function listen(page) {
  return page.evaluate(() => {
    const node = Module.lvAudio && Module.lvAudio.output;
    if (!node) return false;
    Module.lvAnalyser = Module.lvAudio.ctx.createAnalyser();
    Module.lvAnalyser.fftSize = 2048;
    node.connect(Module.lvAnalyser);
    return true;
  });
}

// The loudest RMS level of the page's audio output over ms, read by the analyser; it stops
// listening early once the level is above `enough`.
function loudness(page, ms, enough = Infinity) {
  return page.evaluate(async (ms, enough) => {
    const data = new Float32Array(Module.lvAnalyser.fftSize);
    let peak = 0;
    for (const end = Date.now() + ms; Date.now() < end && peak <= enough;) {
      await new Promise((r) => setTimeout(r, 40));
      Module.lvAnalyser.getFloatTimeDomainData(data);
      let sum = 0;
      for (const v of data) sum += v * v;
      peak = Math.max(peak, Math.sqrt(sum / data.length));
    }
    return peak;
  }, ms, enough === Infinity ? 1e9 : enough);
}

async function platformCheck() {
  const checkServer = await serve(checkPage, 0);
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.opened = [];
      window.open = (url) => { window.opened.push(url); return null; };
      window.wakeLocks = [];
      Object.defineProperty(navigator, "wakeLock", {value: {request: (type) => {
        const lock = {type, released: false, addEventListener() {},
                      release() { lock.released = true; return Promise.resolve(); }};
        window.wakeLocks.push(lock);
        return Promise.resolve(lock);
      }}});
    });
    await page.goto(`http://127.0.0.1:${checkServer.address().port}/`);
    const reached = (step, timeout = 15000) =>
      page.waitForFunction((s) => window.Module && Module.lvCheck && Module.lvCheck[s], {timeout}, step)
        .then(() => page.evaluate((s) => Module.lvCheck[s], step), () => null);

    const views = await reached("views");
    const frames = views ? views.frames : [];
    check(frames.length === 2 && frames[0].src === "https://example.org/page" &&
          // (40 + 10 * 2) / 2 = 30 CSS pixels right of the canvas, which is 8 from the page's edge
          frames[0].left === "38px" && frames[0].top === "28px" && frames[0].width === "100px" &&
          frames[0].height === "50px", "a web view is an element at its place over the canvas",
          JSON.stringify(frames[0]));
    check(frames.length === 2 && frames[1].src === "about:blank", "a web view loads only https",
          frames[1] && frames[1].src);
    const removed = await reached("removed");
    check(removed && removed.frames.length === 1 && removed.frames[0].src === "about:blank",
          "removing a web view removes its element");
    const awake = await reached("awake"), asleep = await reached("asleep");
    const locks = await page.evaluate(() => window.wakeLocks.map((l) => l.released));
    check(awake && awake.wakeWanted && asleep && !asleep.wakeWanted && locks.length === 1 && locks[0],
          "the idle timer off holds the wake lock, on releases it", JSON.stringify(locks));
    const store = await reached("store");
    const opened = await page.evaluate(() => window.opened);
    check(opened.length === 1 &&
          opened[0] === "https://play.google.com/store/apps/details?id=org.example.calm",
          "a store page opens in a new tab, nothing else does", JSON.stringify(opened));
    check(store && store.detail === "not opened",
          "a tab the browser does not let open is told to the app", store && store.detail);
    const fetched = await reached("fetched");
    check(fetched && Number(fetched.detail) === statSync(join(site, "sounds", "gong5.mp3")).size,
          "a sound is fetched when first needed", fetched && fetched.detail);

    await reached("loaded");
    await listen(page);
    await tap(page, 100, 100);  // the gesture that lets audio start
    check(!!(await reached("gong")), "the sound plays after the gesture");
    const gongLevel = await loudness(page, 1500);
    check(gongLevel > 0.01, "the short sound is heard", `RMS ${gongLevel.toFixed(4)}`);
    const ended = await reached("gong ended", 20000);
    check(ended && ended.detail === "yes", "its end is reported");
    const silent = await reached("silent");
    check(silent && silent.audio === "suspended", "the output is suspended while nothing plays",
          silent && silent.audio);
    await page.evaluate(() => { Module.lvProceed = "music"; });
    await reached("music");
    const musicLevel = await loudness(page, 2500);
    check(musicLevel > 0.003, "a streamed piece (a media element) is heard",
          `RMS ${musicLevel.toFixed(4)}`);
    await page.evaluate(() => { Module.lvProceed = "stop"; });
    const stopped = await reached("stopped");
    check(stopped && stopped.audio === "suspended", "stopping it suspends the output again",
          stopped && stopped.audio);
    await audioChecks.platformScheduled(page, reached, check);
    await page.close();
  } finally {
    checkServer.close();
  }
}

try {
  // The desktop's first settled frame of a new store, as the browser will see the app.
  // Its fonts are the page's (DejaVu), whatever else the machine has installed.
  const desktopShot = join(work, "desktop.png");
  const fontsConf = join(work, "fonts.conf");
  writeFileSync(fontsConf, `<?xml version="1.0"?><fontconfig>
    <dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>${join(work, "fontcache")}</cachedir>
    <include ignore_missing="yes">/etc/fonts/conf.d</include>
    </fontconfig>`);
  const run = spawnSync(desktop, ["--store", join(work, "desktop.sqlite"), "--locale", "en_US",
                                  "--platform", "Linux", "--screenshot", desktopShot],
                        {env: {...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy",
                               FONTCONFIG_FILE: fontsConf},
                         timeout: 60000});
  check(run.status === 0 && existsSync(desktopShot), "desktop screenshot",
        run.status === 0 ? "" : String(run.stderr));

  let page = await launch();
  // A page before the app, so that leaving the app has somewhere to go.
  await page.goto("about:blank");
  const started = Date.now();
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
  console.log(`first frame ${Date.now() - started} ms after navigation`);
  check(await screen(page) === "menu", "start screen shown", await screen(page));
  check(await settled(page), "start screen settles");

  if (existsSync(desktopShot)) {
    const shot = await page.screenshot({encoding: "base64", type: "png"});
    const share = await differingShare(page, shot, readFileSync(desktopShot).toString("base64"));
    check(share >= 0 && share < 0.01, "first frame matches the desktop's",
          `${(share * 100).toFixed(2)} % of pixels differ`);
  }

  const idleFrom = await frames(page);
  await sleep(2000);
  check(await frames(page) === idleFrom, "idle start screen draws no frames",
        `${(await frames(page)) - idleFrom} frames in 2 s`);

  const audioBefore = await page.evaluate(() => Module.lvAudio.ctx && Module.lvAudio.ctx.state);
  check(audioBefore === "suspended", "audio waits for the first gesture", audioBefore);

  // To the lesson by touch, as a phone would.
  await tap(page, 160, 390);  // "I want to meditate!"
  check(await waitForScreen(page, "zwischentext"), "tap leads to the interstitial", await screen(page));
  check(await page.evaluate(() => !!Module.lvAudio.unlocked), "the first tap unlocks the page's audio");
  await tap(page, 240, 15);  // "continue >"
  check(await waitForScreen(page, "meditation"), "tap leads to the lesson", await screen(page));
  await tap(page, 60, 15);  // "< back"
  check(await waitForScreen(page, "menu"), "back button of the lesson leads to the start screen",
        await screen(page));

  // A setting: one more minute, kept when the session starts.
  await tap(page, 160, 390);
  await waitForScreen(page, "zwischentext");
  await tap(page, 240, 15);
  await waitForScreen(page, "meditation");
  const durationRow = {x: 130, y: 288, width: 70, height: 24};
  const rowShot = (p) => p.screenshot({encoding: "base64", type: "png", clip: durationRow});
  const fiveMinutes = await rowShot(page);
  await tap(page, 80, 331);  // the duration stepper's plus: 5 -> 6 minutes
  await settled(page);
  const sixMinutes = await rowShot(page);
  check(await differingShare(page, fiveMinutes, sixMinutes) > 0.01, "the stepper changes the duration");
  const savedBefore = await page.evaluate(() => Module.lvLastPersist || 0);
  // The start gong, read by an analyser on the app's audio output from the tap on.
  check(await listen(page), "the app's audio output is in the page");
  // The lesson keeps the audio running, so that Start rings at once; it sounds nothing.
  const ready = await page.evaluate(() => Module.lvAudio.ctx.state);
  const quiet = await loudness(page, 500);
  check(ready === "running" && quiet < 0.001, "the audio runs on the lesson screen, silent",
        `${ready}, RMS ${quiet.toFixed(4)}`);
  const tapped = Date.now();
  await tap(page, 160, 447);  // start
  const entered = await page.waitForFunction(() => document.body.dataset.screen === "meditationstart",
                                             {timeout: 10000}).then(() => true, () => false);
  check(entered, "start leads to the session", await screen(page));
  const gong = await loudness(page, 5000, 0.005);
  check(gong > 0.005, "the tap that starts the session rings its start gong",
        `RMS ${gong.toFixed(4)} ${Date.now() - tapped} ms after the tap, audio ` +
        await page.evaluate(() => Module.lvAudio.ctx.state));
  const persisted = await page.waitForFunction((t) => (Module.lvLastPersist || 0) > t,
                                               {timeout: 5000}, savedBefore).then(() => true, () => false);
  check(persisted, "the save reached IndexedDB");

  // The turning rings ask for a frame at each visible step: a few a second in a session of
  // minutes, far from the display's rate.
  await sleep(1000);  // past the entry transition
  const sessionFrom = await frames(page);
  await sleep(2000);
  const sessionFrames = (await frames(page)) - sessionFrom;
  check(sessionFrames >= 1 && sessionFrames <= 24, "the session draws only a few frames a second",
        `${sessionFrames} frames in 2 s`);

  // The back button: from the session to the lesson, to the start screen, then out of the app.
  await page.goBack();
  check(await waitForScreen(page, "meditation"), "back button leads back to the lesson", await screen(page));
  await page.goBack();
  check(await waitForScreen(page, "menu"), "back button leads back to the start screen", await screen(page));
  const backFrom = await frames(page);
  await sleep(1500);
  check(await frames(page) === backFrom, "the start screen draws no frames after a session either",
        `${(await frames(page)) - backFrom} frames in 1.5 s`);
  await page.goBack();
  const left = await page.waitForFunction(() => location.href === "about:blank", {timeout: 5000})
    .then(() => true, () => false);
  check(left, "back at the start screen leaves the app", page.url());

  // The same profile after a browser restart keeps the setting.
  await browser.close();
  page = await launch();
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
  await settled(page);
  await tap(page, 160, 390);
  await waitForScreen(page, "zwischentext");
  await tap(page, 240, 15);
  await waitForScreen(page, "meditation");
  const files = await page.evaluate(() => FS.readdir(Module.lvPreferencePath).join(","));
  check(files.includes("settings.sqlite"), "the settings file is kept in the profile", files);
  const afterRestart = await rowShot(page);
  check(await differingShare(page, afterRestart, sixMinutes) === 0 &&
        await differingShare(page, afterRestart, fiveMinutes) > 0.01,
        "the changed duration is kept across a browser restart");

  // A landscape phone at twice the pixel density: the canvas has the device's pixels, the
  // content is letterboxed in the middle, and a tap still finds its button.
  await page.setViewport({width: 600, height: 400, deviceScaleFactor: 2, hasTouch: true});
  const sized = await page.waitForFunction(() => Module.canvas.width === 1200 && Module.canvas.height === 800,
                                           {timeout: 5000}).then(() => true, () => false);
  check(sized, "the canvas follows the viewport at the pixel ratio",
        await page.evaluate(() => `${Module.canvas.width} x ${Module.canvas.height}`));
  await settled(page);
  const scale = Math.min(600 / 320, 400 / 480);
  await tap(page, (600 - 320 * scale) / 2 + 60 * scale, 15 * scale);  // "< back"
  check(await waitForScreen(page, "menu"), "a tap in the letterboxed content finds its button",
        await screen(page));

  await polishChecks(page, {check, waitForScreen, settled, serve, site, browser});

  // Offline: the service worker has kept the app, so it starts without the network.
  await page.setViewport({width, height, deviceScaleFactor: 1});
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.setOfflineMode(true);
  await page.reload();
  const offline = await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000})
    .then(() => true, () => false);
  check(offline && await screen(page) === "menu", "the app starts offline", await screen(page));
  await page.setOfflineMode(false);
  await (await import(join(here, "tabs-checks.mjs"))).tabChecks(browser, page, origin, check);
  await (await import(join(here, "idb-checks.mjs"))).idbChecks(browser, origin, check);
  await (await import(join(here, "keptcopy-checks.mjs"))).keptCopyChecks({puppeteer, chromium, origin, check});
  await (await import(join(here, "firstvisit-checks.mjs"))).firstVisitChecks({browser, origin, check});
  await (await import(join(here, "returning-checks.mjs"))).returningChecks({browser, serve, site, work, check});

  await journalChecks({page, check, waitForScreen, work});
  await audioChecks.offlineSession({browser, serve, site, check, tap, settled, waitForScreen});
  await a11yChecks({puppeteer, chromium, origin, check, runner: args.runner});
  await (await import(join(here, "delivery-checks.mjs"))).deliveryChecks(
    {puppeteer, chromium, origin, site, resources: join(here, "..", "..", "resources"), work, check});
  await (await import(join(here, "images-checks.mjs"))).imagesChecks({puppeteer, chromium, origin, work, check});
  await (await import(join(here, "loading-checks.mjs"))).loadingChecks({browser, origin, check});
  await (await import(join(here, "session-checks.mjs"))).killedSessionChecks({puppeteer, chromium, origin, work, check});
  if (checkPage && existsSync(join(checkPage, "platform_check.wasm"))) await platformCheck();
  else console.log("note: no platform check page; its checks are left out");
} catch (e) {
  check(false, "browser test ran to its end", e.stack || String(e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (pulse) await pulse.stop();
  server.close();
  rmSync(work, {recursive: true, force: true});
}

console.log(failures.length ? `${failures.length} check(s) failed` : "all checks passed");
process.exit(failures.length ? 1 : 0);
