// A session that does not live to its end in the browser, in a profile of its own:
// - a killed page: a phone kills a background tab without a word. A 5-minute session whose
//   page's process is killed (SIGKILL) 130 s in is credited at the next start: 2 minutes, one
//   journal row ending "interrupted", and the start screen says so once; a start after that
//   credits nothing more;
// - the lock screen's Stop (the page's Media Session stop action, called as the phone calls it)
//   40 s in ends the session as its cancel button does: 1 minute, a row ending "cancel";
// - closing the tab 95 s in credits as the cancel button would: 2 minutes, a row "cancel", and
//   the next start has nothing to say.
//
// So that minutes take seconds, the page's clocks (Date.now, performance.now) and timers run
// ten times as fast from the moment a session shows, as libfaketime does for the desktop's
// test; the browser's own throttling stays as a phone has it.
import {mkdtempSync} from "node:fs";
import {join} from "node:path";

import {asAPhone} from "./phone.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const FAST = 10;

const screenIs = (page, name, timeout = 15000) =>
  page.waitForFunction((n) => document.body.dataset.screen === n, {timeout}, name)
    .then(() => sleep(800)).then(() => true, () => false);

// The page's clocks and timers from now on FAST times as fast, continuing from where they are;
// once per page. Returns the page's time then.
function speedUp(page) {
  return page.evaluate((fast) => {
    if (!window.lvFast) {
      window.lvFast = true;
      const realDate = Date.now.bind(Date), realPerf = performance.now.bind(performance);
      const d0 = realDate(), p0 = realPerf();
      Date.now = () => d0 + (realDate() - d0) * fast;
      performance.now = () => p0 + (realPerf() - p0) * fast;
      const timeout = window.setTimeout.bind(window), interval = window.setInterval.bind(window);
      window.setTimeout = (fn, ms, ...rest) => timeout(fn, (ms || 0) / fast, ...rest);
      window.setInterval = (fn, ms, ...rest) => interval(fn, (ms || 0) / fast, ...rest);
    }
    return Date.now();
  }, FAST);
}

// Until the page's (sped-up) clock is ms past `from`.
const pastOnThePage = (page, from, ms) =>
  page.waitForFunction((t, ms) => Date.now() - t >= ms, {timeout: 60000, polling: 50}, from, ms);

// From the start screen into a session of the lesson's 5 minutes with 1 gong (through the
// welcome text on a first use); the page's time once it shows, sped up.
async function startSession(page) {
  await page.touchscreen.tap(160, 390);  // "I want to meditate!"
  if (await screenIs(page, "zwischentext", 3000)) await page.touchscreen.tap(240, 15);  // "continue >"
  await screenIs(page, "meditation");
  await page.touchscreen.tap(160, 447);  // start
  const running = await page.waitForFunction(() => document.body.dataset.screen === "meditationstart",
                                             {timeout: 10000}).then(() => true, () => false);
  return running ? speedUp(page) : null;
}

// The journal's CSV rows and the backup's total, exported through the journal screen.
export async function exported(page) {
  await page.evaluate(() => {
    window.lvDownloads = [];
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.text()).then((text) => window.lvDownloads.push({name, text}));
    };
  });
  await page.touchscreen.tap(160, 455);  // "Options"
  await screenIs(page, "einstellungen");
  await page.touchscreen.tap(160, 276);  // "Statistics"
  await screenIs(page, "statistik");
  await page.touchscreen.tap(240, 418);  // "Journal"
  await screenIs(page, "journal");
  await page.touchscreen.tap(86, 426);  // "Export"
  const files = await page.waitForFunction(() => window.lvDownloads.length === 2 && window.lvDownloads,
                                           {timeout: 5000}).then((h) => h.jsonValue(), () => []);
  const file = (name) => (files.find((f) => f.name === name) || {text: ""}).text;
  const rows = file("lumivara-journal.csv").split("\r\n").slice(1).filter((r) => r);
  let total = -1;
  try { total = JSON.parse(file("lumivara-backup.json")).settings.gesamtMinuten; } catch {}
  return {rows, total};
}

const said = (page, text) => page.evaluate((s) => document.body.textContent.includes(s), text);

export async function killedSessionChecks({puppeteer, chromium, origin, work, check}) {
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: mkdtempSync(join(work, "killed-")),
    env: {...process.env, LANG: "en_US.UTF-8", LANGUAGE: "en_US"},
    ...asAPhone,
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--autoplay-policy=user-gesture-required", "--no-first-run"],
  });
  const open = async () => {
    const page = await browser.newPage();
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    page.on("pageerror", (e) => console.log("page error:", e.message));
    // The phone calls the page's Media Session actions: the test keeps them to call them.
    await page.evaluateOnNewDocument(() => {
      window.lvMediaActions = {};
      if (!window.MediaSession) return;
      const set = MediaSession.prototype.setActionHandler;
      MediaSession.prototype.setActionHandler = function (action, handler) {
        window.lvMediaActions[action] = handler;
        return set.call(this, action, handler);
      };
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
    await screenIs(page, "menu");
    return page;
  };
  try {
    // Killed 130 s in, once the copy of its record saved at 120 s has reached IndexedDB.
    const page = await open();
    const from = await startSession(page);
    check(from !== null, "a 5-minute session runs");
    const reached = await page.waitForFunction(
        (t) => Date.now() - t >= 130000 && Module.lvLastPersist - t >= 119000,
        {timeout: 30000, polling: 50}, from).then(() => true, () => false);
    check(reached, "the session runs 130 s, its record kept in IndexedDB");
    const cdp = await browser.target().createCDPSession();
    const {processInfo} = await cdp.send("SystemInfo.getProcessInfo");
    const renderers = processInfo.filter((p) => p.type === "renderer").map((p) => p.id);
    for (const pid of renderers) process.kill(pid, "SIGKILL");
    check(renderers.length > 0, "the page's process is killed", `pids ${renderers.join(", ")}`);
    await page.close().catch(() => {});

    // The next start says so once, in the page's language, to the eye and to a screen reader.
    const next = await open();
    const notice = "Your last meditation was interrupted. 2 minutes were added to your total.";
    const shown = await next.evaluate((s) => [...document.querySelectorAll("button")]
        .some((b) => b.textContent.trim() === s || b.getAttribute("aria-label") === s), notice);
    const live = await next.waitForFunction(
        (s) => [...document.querySelectorAll("#lumivara-live p")].some((p) => p.textContent === s),
        {timeout: 5000}, notice).then(() => true, () => false);
    check(shown && live, "the next start says the session was interrupted and credited",
          await next.evaluate(() => (document.getElementById("lumivara-live") || {}).textContent));
    const first = await exported(next);
    check(first.total === 2, "the next start credits the 2 minutes", String(first.total));
    check(first.rows.length === 1 && /,5,2,1,1,,false,interrupted$/.test(first.rows[0]),
          "and journals the session once, as interrupted", first.rows.join(" | "));
    await next.close();

    // Once more: nothing more is credited, nothing said. Then the lock screen's Stop, 40 s in.
    const again = await open();
    const quiet = !(await said(again, "interrupted"));
    const second = await exported(again);
    check(quiet && second.total === 2 && second.rows.length === 1,
          "a start after that credits nothing more", `${second.total} min, ${second.rows.length} rows`);
    await again.close();
    const stopping = await open();
    const stopFrom = await startSession(stopping);
    if (stopFrom !== null) await pastOnThePage(stopping, stopFrom, 40000);
    const stopped = await stopping.evaluate(() => {
      const stop = window.lvMediaActions.stop;
      if (stop) stop({action: "stop"});
      return !!stop;
    });
    check(stopped && await screenIs(stopping, "menu"), "the lock screen's Stop ends the session",
          await stopping.evaluate(() => document.body.dataset.screen));
    const third = await exported(stopping);
    check(third.total === 3 && third.rows.length === 2 && /,5,1,1,1,,false,cancel$/.test(third.rows[1]),
          "and credits it as the cancel button does", `${third.total} min: ${third.rows.join(" | ")}`);
    await stopping.close();

    // Closing the tab 95 s into a session.
    const closing = await open();
    const closeFrom = await startSession(closing);
    if (closeFrom !== null) await pastOnThePage(closing, closeFrom, 95000);
    await closing.close();
    const after = await open();
    const nothingSaid = !(await said(after, "interrupted"));
    const fourth = await exported(after);
    check(fourth.total === 5 && fourth.rows.length === 3 && /,5,2,1,1,,false,cancel$/.test(fourth.rows[2]),
          "closing the tab credits the session as its cancel button would",
          `${fourth.total} min: ${fourth.rows.join(" | ")}`);
    check(nothingSaid, "and the next start has nothing to say of it");
    await after.close();
  } finally {
    await browser.close().catch(() => {});
  }
}
