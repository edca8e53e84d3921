// The settings kept in IndexedDB, as a phone's browser keeps them, each case in a profile of
// its own (a browser context) on a phone-sized touch viewport at 2x, throttling left on:
// - two tabs: A meditates, B takes the app over and meditates, A is closed, B is killed as a
//   phone kills a background tab: the kept total is A's minutes and B's, as a tab opened next
//   finds it; with Web Locks and without them (the page's election over BroadcastChannel);
// - the first read of the kept copy 12 s late: the loading screen says it waits, the app
//   starts with the stored total, and a session of that run is kept;
// - the storage full (every write's transaction aborted with QuotaExceededError, as the
//   browser aborts one past the origin's quota): the copy's failure is said on the screen the
//   user is on as soon as the transaction has ended.
// So that a session takes seconds, the page's clocks run ten times as fast from its start; a
// session cancelled 40 s (of the page's time) in credits 1 minute.
import {asAPhone} from "./phone.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const FAST = 10;

const screenIs = (page, name, timeout = 15000) =>
  page.waitForFunction((n) => document.body.dataset.screen === n, {timeout}, name)
    .then(() => sleep(600)).then(() => true, () => false);

async function openTab(context, {withoutLocks = false, before} = {}) {
  const page = await context.newPage();
  await page.setViewport({width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  page.on("pageerror", (e) => console.log("page error:", e.message));
  if (withoutLocks) await page.evaluateOnNewDocument(() => { delete Navigator.prototype.locks; });
  if (before) await page.evaluateOnNewDocument(before);
  return page;
}

const holding = (page, timeout = 30000) =>
  page.waitForFunction(() => window.Module && Module.lvFrames >= 1 && Module.lvTabState === "holding",
                       {timeout}).then(() => screenIs(page, "menu"), () => false);

// The page's clocks and timers FAST times as fast from now on, once per page.
function speedUp(page) {
  return page.evaluate((fast) => {
    if (!window.lvFast) {
      window.lvFast = true;
      const realDate = Date.now.bind(Date), realPerf = performance.now.bind(performance);
      const d0 = realDate(), p0 = realPerf();
      Date.now = () => d0 + (realDate() - d0) * fast;
      performance.now = () => p0 + (realPerf() - p0) * fast;
      const timeout = window.setTimeout.bind(window);
      window.setTimeout = (fn, ms, ...rest) => timeout(fn, (ms || 0) / fast, ...rest);
    }
    return Date.now();
  }, FAST);
}

// From the start screen, a session cancelled 40 s in (1 minute credited), back to the start
// screen.
// Resolves once the copy that followed has ended.
async function meditate(page) {
  const copies = await page.evaluate(() => Module.lvLastPersist || 0);
  await page.touchscreen.tap(160, 390);  // "I want to meditate!"
  if (await screenIs(page, "zwischentext", 3000)) await page.touchscreen.tap(240, 15);  // "continue >"
  if (!await screenIs(page, "meditation")) return false;
  await page.touchscreen.tap(160, 447);  // start
  if (!await screenIs(page, "meditationstart", 10000)) return false;
  const from = await speedUp(page);
  await page.waitForFunction((t) => Date.now() - t >= 40000, {timeout: 30000, polling: 50}, from);
  await page.touchscreen.tap(160, 447);  // cancel
  if (!await screenIs(page, "menu")) return false;
  return page.waitForFunction((t) => (Module.lvLastPersist || 0) > t, {timeout: 10000}, copies)
    .then(() => true, () => false);
}

// The total as the statistics screen says it, from the start screen.
async function totalShown(page) {
  await page.touchscreen.tap(160, 455);  // "Options"
  await screenIs(page, "einstellungen");
  await page.touchscreen.tap(160, 276);  // "Statistics"
  if (!await screenIs(page, "statistik")) return -1;
  const said = await page.evaluate(() => document.body.textContent);
  const m = /meditated with this app for\s*(\d+)/.exec(said);
  return m ? Number(m[1]) : -1;
}

// A tab opened afresh in the profile: the total it finds.
async function totalFoundNext(context, options) {
  const page = await openTab(context, options);
  await page.goto(options.origin + "/");
  const total = await holding(page) ? await totalShown(page) : -1;
  await page.close();
  return total;
}

async function twoTabs(browser, origin, check, withoutLocks) {
  const how = withoutLocks ? " (without Web Locks)" : "";
  const context = await browser.createBrowserContext();
  try {
    const a = await openTab(context, {withoutLocks});
    await a.goto(`${origin}/`);
    check(await holding(a), "the first tab holds the app" + how,
          await a.evaluate(() => `${Module.lvTabState} ${typeof navigator.locks}`));
    check(await meditate(a), "a session in the first tab is copied" + how);
    const b = await openTab(context, {withoutLocks});
    await b.goto(`${origin}/`);
    const told = await b.waitForSelector("#lumivara-tab-notice button", {timeout: 5000}).then(() => true, () => false);
    check(told, "a second tab says the app is open in another tab" + how);
    if (told) await b.click("#lumivara-tab-notice button");
    check(await holding(b), "and takes the app over" + how);
    const handed = await a.waitForFunction(() => Module.lvTabState === "handed over", {timeout: 15000})
      .then(() => true, () => false);
    check(handed, "the first tab has handed it over" + how);
    check(await meditate(b), "a session in the second tab is copied" + how);
    // The handed-over tab is closed; then the second one is killed, as a phone kills a tab in
    // the background, so that only what is kept counts.
    await a.close();
    await sleep(500);
    const cdp = await b.createCDPSession();
    cdp.send("Page.crash").catch(() => {});
    await sleep(1000);
    const total = await totalFoundNext(context, {withoutLocks, origin});
    check(total === 2, "a tab opened next finds both sessions' minutes" + how, `total ${total}`);
  } finally {
    await context.close();
  }
}

// Two tabs that cannot tell of each other (the second has neither Web Locks nor
// BroadcastChannel): both run the app, and the one whose kept copy is no longer the one it
// read writes nothing over it, leaves, and says the app is open elsewhere.
async function unseenTabs(browser, origin, check) {
  const context = await browser.createBrowserContext();
  try {
    const a = await openTab(context, {withoutLocks: true});
    await a.goto(`${origin}/`);
    await holding(a);
    const b = await openTab(context, {withoutLocks: true,
                                      before: () => { delete window.BroadcastChannel; }});
    await b.goto(`${origin}/`);
    check(await holding(b), "a tab that cannot ask the others runs the app too");
    check(await meditate(b), "its session is copied");
    await a.bringToFront();
    const before = await a.evaluate(() => Module.lvLastPersist || 0);
    await meditate(a);
    const left = await a.waitForSelector("#lumivara-tab-notice", {timeout: 10000}).then(() => true, () => false);
    check(left && await a.evaluate((t) => Module.lvTabState === "handed over" && Module.lvLastPersist > t, before),
          "the other, whose kept copy has changed since, writes nothing over it and leaves",
          await a.evaluate(() => Module.lvTabState));
    await a.close();
    await b.close();
    const total = await totalFoundNext(context, {origin});
    check(total === 1, "the kept total is the writer's", `total ${total}`);
  } finally {
    await context.close();
  }
}

// The first IndexedDB request of the page answers 12 s late (the database opened, as the
// page's read begins with it).
function lateRead() {
  const open = IDBFactory.prototype.open;
  let first = true;
  IDBFactory.prototype.open = function (...args) {
    const request = open.apply(this, args);
    if (!first) return request;
    first = false;
    for (const type of ["success", "error"]) {
      let handler = null;
      Object.defineProperty(request, "on" + type, {get: () => handler, set: (h) => { handler = h; }});
      request.addEventListener(type, (e) => {
        setTimeout(() => { if (handler) handler.call(request, e); }, 12000);
      });
    }
    return request;
  };
}

async function slowRead(browser, origin, check) {
  const context = await browser.createBrowserContext();
  try {
    const first = await openTab(context);
    await first.goto(`${origin}/`);
    await holding(first);
    check(await meditate(first), "a session is kept to begin with");
    await first.close();
    const page = await openTab(context, {before: lateRead});
    const started = Date.now();
    await page.goto(`${origin}/`);
    const waitLine = await page.waitForSelector("#loading-wait", {timeout: 8000})
      .then((h) => h.evaluate((e) => ({text: e.textContent, role: e.getAttribute("role"),
                                       at: performance.now(), frames: Module.lvFrames || 0})), () => null);
    check(waitLine !== null && waitLine.text.length > 0 && waitLine.role === "status" && waitLine.frames === 0 &&
          waitLine.at >= 2900, "the loading screen says that it waits for the kept settings",
          JSON.stringify(waitLine));
    check(await holding(page, 40000), "the app starts once the read has come");
    const waited = await page.evaluate(() => Module.lvKeptReadMs || 0);
    check(waited >= 12000 && !await page.$("#loading-wait"), "after waiting the 12 s of the read",
          `${waited} ms, first frame ${Date.now() - started} ms after navigation`);
    const stored = await totalShown(page);
    check(stored === 1, "with the stored total", `total ${stored}`);
    await page.goBack();  // to the options
    await screenIs(page, "einstellungen");
    await page.goBack();  // to the start screen
    await screenIs(page, "menu");
    check(await meditate(page) && await page.evaluate(() => Module.lvPersistFailed === false),
          "a session of that run is copied");
    await page.close();
    const total = await totalFoundNext(context, {origin});
    check(total === 2, "and kept", `total ${total}`);
  } finally {
    await context.close();
  }
}

// The storage full from now on: a write's transaction aborts with QuotaExceededError, as the
// browser ends one that would exceed the origin's quota.
function storageFull() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    const t = this.transaction;
    Object.defineProperty(t, "error", {configurable: true,
                                       get: () => new DOMException("The quota has been exceeded.", "QuotaExceededError")});
    t.addEventListener("abort", () => { window.lvAbortedAt = Date.now(); });
    t.abort();
    return request;
  };
}

async function quotaFull(browser, origin, check) {
  const context = await browser.createBrowserContext();
  try {
    const page = await openTab(context);
    await page.goto(`${origin}/`);
    await holding(page);
    await page.evaluate(storageFull);
    await page.touchscreen.tap(160, 390);  // "I want to meditate!"
    if (await screenIs(page, "zwischentext", 3000)) await page.touchscreen.tap(240, 15);
    await screenIs(page, "meditation");
    await page.touchscreen.tap(160, 447);  // start: the session's record is saved
    const aborted = await page.waitForFunction(() => window.lvAbortedAt, {timeout: 10000})
      .then((h) => h.jsonValue(), () => 0);
    const notice = "Your settings could not be saved.";
    const said = await page.waitForFunction((text) => document.body.textContent.includes(text) &&
                                            {at: Date.now(), screen: document.body.dataset.screen},
                                            {timeout: 3000, polling: 50}, notice)
      .then((h) => h.jsonValue(), () => null);
    const failed = await page.evaluate(() => Module.lvPersistFailed);
    check(aborted > 0 && failed, "with the storage full, a copy fails when its transaction aborts");
    check(said && aborted && said.at - aborted < 1000 && said.screen === "meditationstart",
          "and is said at once on the screen shown, the session's",
          JSON.stringify({said, abortedAt: aborted}));
  } finally {
    await context.close();
  }
}

export async function keptCopyChecks({puppeteer, chromium, origin, check}) {
  const launch = () => puppeteer.launch({
    executablePath: chromium,
    headless: true,
    env: {...process.env, LANG: "en_US.UTF-8", LANGUAGE: "en_US"},
    ...asAPhone,
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--autoplay-policy=user-gesture-required", "--no-first-run"],
  });
  // Two browsers side by side: the tabs' cases in one, the slow read (mostly waiting) and the
  // full storage in the other.
  const [tabs, store] = await Promise.all([launch(), launch()]);
  try {
    await Promise.all([
      (async () => {
        await twoTabs(tabs, origin, check, false);
        await twoTabs(tabs, origin, check, true);
        await unseenTabs(tabs, origin, check);
      })(),
      (async () => {
        await slowRead(store, origin, check);
        await quotaFull(store, origin, check);
      })(),
    ]);
  } finally {
    await Promise.all([tabs.close().catch(() => {}), store.close().catch(() => {})]);
  }
}
