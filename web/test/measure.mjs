// Measures the web build in headless chromium on a 127.0.0.1 server: the bytes transferred
// before the first frame, the time from navigation to the first frame, and the CPU time of
// the browser's processes over 10 s on the idle start screen next to a page that redraws at
// 60 frames per second, in the same run. Then, in a browser with its background throttling on
// (as a phone's), a 7-minute session with 1 gong in a hidden tab (another tab in front): the
// instants each gong was due and heard (on the audio clock, by an audio worklet before the
// destination) and the frames drawn while hidden (--hidden-session 0 leaves it out). And the
// first and the returning visit again on Lighthouse's mobile profile (CPU 4x slower,
// 1.6 Mbit/s, 150 ms round trip, a 412 x 823 phone at 1.75x), --runs times in fresh profiles
// (min/median/max): bytes before the first frame, the time to the loading screen's picture and
// to the first frame, and the stages of the start (files arrived, compiled, instantiated,
// main() entered, first frame) from the page's timeline of the median run; when the npm
// package lighthouse is installed in web/test, its mobile performance score, LCP and FCP with
// its simulated throttling and with real ("devtools") throttling, and its meta-viewport
// verdict. Then a session shown for a minute on a phone at 3x (SwiftShader): the CPU seconds
// of the browser's processes and of its GPU process, and the frames drawn. Last, the goals'
// figures beside their limits.
// A benchmark, not a test: it prints what it finds.
//
// node measure.mjs --site DIR [--chromium FILE] [--idle-ms 10000] [--hidden-session 1]
//                  [--mobile only|skip] [--runs 3] [--visible-session 1]
import {execFileSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";
import puppeteer from "puppeteer-core";

import {asAPhone} from "./phone.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const {serve: serveSite} = await import(join(here, "..", "serve.mjs"));
// Every server of the tests has the page keep its test hooks.
const serve = (folder, port, log, options = {}) => serveSite(folder, port, log, {...options, testHooks: true});
const {installOracle, readOracle, realNow} = await import(join(here, "audio-oracle.mjs"));
const {runEngines} = await import(join(here, "engine-runs.mjs"));
const {measureMirror, lighthouseAccessibility} = await import(join(here, "a11y-measure.mjs"));
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith("--")) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
const site = args.site || "build-web";
const chromium = args.chromium || "/usr/bin/chromium";
const idleMs = Number(args["idle-ms"] || 10000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const clockTicks = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim()) || 100;
// CPU seconds of a process and all its descendants, from /proc.
function treeCpuSeconds(root) {
  const children = new Map();
  for (const line of execFileSync("ps", ["-e", "-o", "pid=,ppid="]).toString().trim().split("\n")) {
    const [pid, ppid] = line.trim().split(/\s+/).map(Number);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  let ticks = 0;
  const walk = (pid) => {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch { /* gone meanwhile */ }
    for (const c of children.get(pid) || []) walk(c);
  };
  walk(root);
  return ticks / clockTicks;
}

const work = mkdtempSync(join(tmpdir(), "lumivara-web-measure-"));
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: join(work, "profile"),
  args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
         "--no-first-run"],
});
const browserPid = browser.process().pid;
const results = {};
try {
  if (args.mobile === "only") throw "mobile only";
  const page = await browser.newPage();
  await page.setViewport({width: 320, height: 480, deviceScaleFactor: 1});
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", {cacheDisabled: true});
  let bytes = 0, firstFrameSeen = false, bytesAtFirstFrame = 0;
  const urls = [];
  cdp.on("Network.loadingFinished", (e) => {
    if (!firstFrameSeen) bytes += e.encodedDataLength;
  });
  cdp.on("Network.requestWillBeSent", (e) => { if (!firstFrameSeen) urls.push(e.request.url.replace(origin, "")); });

  // A first visit: nothing cached, no service worker yet.
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000, polling: "raf"});
  firstFrameSeen = true;
  bytesAtFirstFrame = bytes;
  const firstFrameMs = await page.evaluate(() => performance.getEntriesByName("lumivara-first-frame")[0].startTime);
  results.firstVisit = {bytesBeforeFirstFrame: bytesAtFirstFrame, firstFrameMs: Math.round(firstFrameMs),
                        requestsBeforeFirstFrame: urls};

  // A second visit with the service worker in charge (the installed app's case).
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await sleep(2000);
  await cdp.send("Network.setCacheDisabled", {cacheDisabled: false});
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000, polling: "raf"});
  results.secondVisit = {
    firstFrameMs: Math.round(await page.evaluate(() => performance.getEntriesByName("lumivara-first-frame")[0].startTime)),
    controlledByServiceWorker: await page.evaluate(() => !!navigator.serviceWorker.controller),
  };

  // Idle: from 3 s after the first frame (the photo's fade-in is over) for idleMs.
  await sleep(3000);
  let frames0 = await page.evaluate(() => Module.lvFrames);
  let cpu0 = treeCpuSeconds(browserPid);
  await sleep(idleMs);
  results.idleStartScreen = {cpuSeconds: +(treeCpuSeconds(browserPid) - cpu0).toFixed(3),
                             frames: (await page.evaluate(() => Module.lvFrames)) - frames0, ms: idleMs};
  await page.close();

  // The same browser on a page that draws a frame on every display refresh.
  const busy = await browser.newPage();
  await busy.setViewport({width: 320, height: 480, deviceScaleFactor: 1});
  await busy.setContent(`<canvas id="c" width="320" height="480"></canvas><script>
    const g = document.getElementById("c").getContext("webgl");
    window.frames60 = 0;
    (function draw(t) { g.clearColor((t % 1000) / 1000, 0.3, 0.5, 1); g.clear(g.COLOR_BUFFER_BIT);
                        window.frames60++; requestAnimationFrame(draw); })(0);</script>`);
  await sleep(3000);
  frames0 = await busy.evaluate(() => window.frames60);
  cpu0 = treeCpuSeconds(browserPid);
  await sleep(idleMs);
  results.redrawing60fps = {cpuSeconds: +(treeCpuSeconds(browserPid) - cpu0).toFixed(3),
                            frames: (await busy.evaluate(() => window.frames60)) - frames0, ms: idleMs};
  results.semanticsMirror = [await measureMirror(browser, origin, 1),
                             await measureMirror(browser, origin, 4)];
  results.lighthouseAccessibility = await lighthouseAccessibility(browser, origin);
} catch (e) {
  if (e !== "mobile only") throw e;
} finally {
  await browser.close();
}

// A session with the tab hidden, in a browser that throttles background pages.
async function hiddenSession() {
  const phone = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: join(work, "phone-profile"),
    ...asAPhone,
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--no-first-run", "--autoplay-policy=user-gesture-required"],
  });
  try {
    const page = (await phone.pages())[0] || await phone.newPage();
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
    const tab = {evaluate: (fn, ...a) => page.evaluate(fn, ...a)};
    const tap = (x, y) => page.touchscreen.tap(x, y);
    const shown = (name) => page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: 15000}, name);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000});
    await sleep(3000);
    await tap(160, 390);  // "I want to meditate!"
    await shown("zwischentext");
    await sleep(1500);
    await tap(240, 15);  // "continue >"
    await shown("meditation");
    await sleep(1500);
    for (let i = 0; i < 2; i++) {  // the duration's plus: 5 -> 7 minutes
      await tap(80, 331);
      await sleep(300);
    }
    await installOracle(tab);
    const tapped = await realNow(tab);
    await tap(160, 447);  // start
    await shown("meditationstart");
    await sleep(2000);
    const other = await phone.newPage();
    await other.goto("about:blank");
    await other.bringToFront();
    const hiddenFrom = await page.evaluate(() => ({frames: Module.lvFrames, state: document.visibilityState}));
    const sessionMs = 7 * 60 * 1000;
    await sleep(sessionMs + 10000 - 2000);
    const hidden = await page.evaluate(() => ({frames: Module.lvFrames, state: document.visibilityState,
                                               screen: document.body.dataset.screen}));
    await page.bringToFront();
    const o = await readOracle(tab);
    const heard = o.onsets.filter((x) => x.p > tapped);
    return {
      visibility: hiddenFrom.state + " -> " + hidden.state, screenAtTheEnd: hidden.screen,
      framesWhileHidden: hidden.frames - hiddenFrom.frames,
      // Seconds of real time from the tap on Start, as the audio thread rendered them.
      heardAfterTapS: heard.map((x) => +((x.p - tapped) / 1000).toFixed(3)),
      // Seconds on the audio clock from the start gong.
      heardAfterStartGongS: heard.map((x) => +(x.a - heard[0].a).toFixed(3)),
      contextStates: o.states.map(([, state]) => state),
    };
  } finally {
    await phone.close();
  }
}
// Lighthouse's mobile profile, applied through the DevTools protocol to a fresh profile.
async function mobileVisits(run) {
  const phone = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: join(work, "phone-" + run), ...asAPhone,
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--no-first-run"],
  });
  const out = {};
  try {
    const page = (await phone.pages())[0] || await phone.newPage();
    await page.setViewport({width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions",
                   {offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750});
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: 4});
    let bytes = 0, counting = true;
    const requested = [];
    cdp.on("Network.loadingFinished", (e) => { if (counting) bytes += e.encodedDataLength; });
    cdp.on("Network.requestWillBeSent", (e) => {
      if (counting) requested.push(new URL(e.request.url).pathname.replace(/^\//, "").replace(/\.[0-9a-f]{8}\./, "."));
    });
    // Where the time goes, from the page's timeline: the app's files arriving (the last byte
    // of each), its code compiled and instantiated, main() entered, the first frame shown.
    const times = () => page.evaluate(() => {
      const mark = (n) => performance.getEntriesByName(n)[0];
      const at = (n) => (mark(n) ? Math.round(mark(n).startTime) : null);
      const arrived = {};
      for (const r of performance.getEntriesByType("resource")) {
        const name = new URL(r.name).pathname.replace(/^\//, "").replace(/\.[0-9a-f]{8}\./, ".");
        if (r.responseEnd < mark("lumivara-first-frame").startTime) arrived[name] = Math.round(r.responseEnd);
      }
      return {loadingScreenMs: Math.round((mark("lumivara-loading-shown") || mark("first-contentful-paint") || {}).startTime || 0),
              firstFrameMs: at("lumivara-first-frame"),
              stagesMs: {filesArrived: arrived, compiled: at("lumivara-compiled"),
                         instantiated: at("lumivara-instantiated"), mainEntered: at("lumivara-main"),
                         mainToFirstFrame: at("lumivara-first-frame") - at("lumivara-main")}};
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 180000, polling: 200});
    counting = false;
    out.firstVisit = {bytesBeforeFirstFrame: bytes, requestedBeforeFirstFrame: requested, ...(await times())};
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    // The installed files, and what the page fetches after the first frame, reach the cache.
    await page.waitForFunction(() => !Module.lvRestPending, {timeout: 180000, polling: 500}).catch(() => {});
    await sleep(5000);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000, polling: 50});
    out.returningVisit = {...(await times()),
                          controlledByServiceWorker: await page.evaluate(() => !!navigator.serviceWorker.controller)};
  } finally {
    await phone.close();
  }
  return out;
}

// The phone walk in Chromium, Firefox and WebKit side by side (web/test/engine-runs.mjs): the
// first frame and each of its two 1-minute sessions as heard (the start gong after the tap, the
// interval gong after the start gong, the end gong after the interval gong); the walk's own
// checks are printed as they run and not counted here.
async function engineFigures() {
  const figures = await runEngines({origin, work, engines: ["chromium", "firefox", "webkit"],
                                    check: (ok, what, detail = "") => {
                                      if (!ok) console.log(`note: ${what}${detail ? ": " + detail : ""}`);
                                    }});
  const rows = {};
  for (const [engine, f] of Object.entries(figures)) {
    rows[engine] = {firstFrameMs: f.firstFrameMs,
                    sessions: (f.sessions || []).map((s) => ({startGongAfterTapMs: s.startAfterTapMs,
                                                              intervalAfterStartS: s.intervalAfterStart,
                                                              endAfterIntervalS: s.endAfterInterval}))};
  }
  return rows;
}

// min, median and max of a list of numbers.
function spread(values) {
  const v = values.filter((x) => typeof x === "number").sort((a, b) => a - b);
  if (!v.length) return null;
  return {min: v[0], median: v[Math.floor((v.length - 1) / 2)], max: v[v.length - 1]};
}

// The visits `runs` times over; the median run's stages beside the spread of the figures.
async function mobileRuns(runs) {
  const all = [];
  for (let run = 0; run < runs; run++) all.push(await mobileVisits(run));
  const byFirstFrame = [...all].sort((a, b) => a.firstVisit.firstFrameMs - b.firstVisit.firstFrameMs);
  const median = byFirstFrame[Math.floor((all.length - 1) / 2)];
  return {
    runs,
    firstVisit: {
      bytesBeforeFirstFrame: spread(all.map((r) => r.firstVisit.bytesBeforeFirstFrame)),
      loadingScreenMs: spread(all.map((r) => r.firstVisit.loadingScreenMs)),
      firstFrameMs: spread(all.map((r) => r.firstVisit.firstFrameMs)),
      requestedBeforeFirstFrame: median.firstVisit.requestedBeforeFirstFrame,
      medianRunStagesMs: median.firstVisit.stagesMs,
    },
    returningVisit: {
      loadingScreenMs: spread(all.map((r) => r.returningVisit.loadingScreenMs)),
      firstFrameMs: spread(all.map((r) => r.returningVisit.firstFrameMs)),
      controlledByServiceWorker: all.every((r) => r.returningVisit.controlledByServiceWorker),
      medianRunStagesMs: median.returningVisit.stagesMs,
    },
  };
}

// Lighthouse's own mobile preset, when its package is installed (npm install in web/test):
// with its simulated throttling (a model of the mobile profile run on an unthrottled load) and
// with real throttling of the browser ("devtools": the same profile applied while it loads).
async function lighthouseScore() {
  let lighthouse;
  try {
    lighthouse = (await import("lighthouse")).default;
  } catch {
    return {skipped: "the npm package lighthouse is not installed in web/test"};
  }
  const out = {};
  for (const throttlingMethod of ["simulate", "devtools"]) {
    const lhBrowser = await puppeteer.launch({
      executablePath: chromium, headless: true, userDataDir: join(work, "lighthouse-" + throttlingMethod),
      args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
             "--no-first-run"],
    });
    try {
      const port = Number(new URL(lhBrowser.wsEndpoint()).port);
      const run = await lighthouse(`${origin}/`, {port, output: "json", logLevel: "error", throttlingMethod,
                                                  onlyCategories: ["performance", "accessibility", "best-practices"]});
      const lhr = run.lhr;
      const ms = (id) => Math.round((lhr.audits[id] && lhr.audits[id].numericValue) || 0);
      out[throttlingMethod] = {performanceScore: lhr.categories.performance.score,
                               largestContentfulPaintMs: ms("largest-contentful-paint"),
                               firstContentfulPaintMs: ms("first-contentful-paint"),
                               metaViewport: lhr.audits["meta-viewport"] ? lhr.audits["meta-viewport"].score === 1 : null,
                               runtimeError: lhr.runtimeError ? lhr.runtimeError.code : undefined};
    } finally {
      await lhBrowser.close();
    }
  }
  return out;
}

// CPU seconds of the browser's GPU process (its children's too), where it has one.
function gpuCpuSeconds(root) {
  for (const line of execFileSync("ps", ["-e", "-o", "pid=,ppid="]).toString().trim().split("\n")) {
    const [pid] = line.trim().split(/\s+/).map(Number);
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=gpu-process") &&
          isDescendant(pid, root)) return treeCpuSeconds(pid);
    } catch { /* gone meanwhile */ }
  }
  return 0;
}
function isDescendant(pid, root) {
  for (let p = pid, n = 0; p > 1 && n < 64; n++) {
    if (p === root) return true;
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      p = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch { return false; }
  }
  return false;
}

// A session shown for a minute on a 360 x 780 phone at 3x: what the browser spends on it.
async function visibleSession() {
  const phone = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: join(work, "session-profile"), ...asAPhone,
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--no-first-run", "--autoplay-policy=user-gesture-required"],
  });
  const pid = phone.process().pid;
  try {
    const page = (await phone.pages())[0] || await phone.newPage();
    const viewport = {width: 360, height: 780, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
    await page.setViewport(viewport);
    // The 320 x 480 content, letterboxed and centred.
    const scale = Math.min(viewport.width / 320, viewport.height / 480);
    const tap = (x, y) => page.touchscreen.tap((viewport.width - 320 * scale) / 2 + x * scale,
                                               (viewport.height - 480 * scale) / 2 + y * scale);
    const shown = (name) => page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: 15000}, name);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000});
    await sleep(3000);
    await tap(160, 390);  // "I want to meditate!"
    await shown("zwischentext");
    await sleep(1500);
    await tap(240, 15);  // "continue >"
    await shown("meditation");
    await sleep(1500);
    await tap(160, 447);  // start
    await shown("meditationstart");
    await sleep(5000);
    const minuteMs = 60000;
    const frames0 = await page.evaluate(() => Module.lvFrames);
    const cpu0 = treeCpuSeconds(pid), gpu0 = gpuCpuSeconds(pid);
    await sleep(minuteMs);
    const frames = (await page.evaluate(() => Module.lvFrames)) - frames0;
    return {cpuSecondsPerMinute: +(treeCpuSeconds(pid) - cpu0).toFixed(2),
            gpuProcessCpuSeconds: +(gpuCpuSeconds(pid) - gpu0).toFixed(2), frames,
            canvasPixels: await page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
            screen: await page.evaluate(() => document.body.dataset.screen)};
  } finally {
    await phone.close();
  }
}

// The goals of the web app's figures, each beside its limit.
function goals(r) {
  const m = r.mobileProfile, s = r.visibleSession;
  const goal = (figure, limit) => figure === undefined || figure === null ? undefined
    : {figure, limit, met: figure <= limit};
  return {
    firstVisitBytesBeforeFirstFrame: goal(m && m.firstVisit.bytesBeforeFirstFrame.median, 600000),
    firstVisitFirstFrameMs: goal(m && m.firstVisit.firstFrameMs.median, 3600),
    loadingScreenMs: goal(m && m.firstVisit.loadingScreenMs.median, 600),
    returningVisitFirstFrameMs: goal(m && m.returningVisit.firstFrameMs.median, 400),
    sessionCpuSecondsPerVisibleMinuteAt3x: goal(s && s.cpuSecondsPerMinute, 25),
  };
}

try {
  if (args.mobile !== "skip") {
    results.mobileProfile = await mobileRuns(Number(args.runs || 3));
    results.lighthouseMobile = await lighthouseScore();
  }
  if (args.mobile !== "only" && args["visible-session"] !== "0")
    results.visibleSession = await visibleSession();
  if (args.mobile !== "only" && args["hidden-session"] !== "0")
    results.hiddenSession = await hiddenSession();
  if (args.mobile !== "only" && args.engines !== "0") results.engines = await engineFigures();
  results.goals = goals(results);
} finally {
  server.close();
  rmSync(work, {recursive: true, force: true});
}
console.log(JSON.stringify(results, null, 2));
