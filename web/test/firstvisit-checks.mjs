// What keeps a phone's first visit short, and what it must not cost, each in a browser context
// of its own (a fresh profile):
// - the first files: before the first frame the page fetches the page, the first screen's files
//   at the device's density, the app's script and code, and nothing else; each once; all of
//   them asked for while the page is parsed (the loading screen's photo by the page's head);
//   SQLite's code only after the first frame, and no SQLite function is called before it came;
// - the settings kept by the build before SQLite's code went apart (a kept copy in IndexedDB
//   made with it: two sessions in the journal, 3 minutes, a 7-minute duration) open in this
//   one: SQLite's code comes before the first frame, the lesson shows 7 minutes, the journal
//   exports both rows and the total, and a save keeps them;
// - a phone at 3x draws the screens before and after a session at 3x and the session at 2x.
// The checks look at what the page fetched and drew, never at a time.
import {readFileSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

import {exported} from "./session-checks.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const firstFrame = (page) => page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000})
  .then(() => true, () => false);
// The lesson's duration as its stepper tells a screen reader (the semantics mirror).
const duration = (page, minutes) => page.waitForFunction(
  (m) => { const e = document.querySelector('input[aria-label="I meditate for"]'); return e && e.value === m; },
  {timeout: 5000}, minutes).then(() => true, () => false);
const screenIs = (page, name, timeout = 15000) =>
  page.waitForFunction((n) => document.body.dataset.screen === n, {timeout}, name)
    .then(() => sleep(800)).then(() => true, () => false);

async function phonePage(context, deviceScaleFactor) {
  const page = await context.newPage();
  await page.setViewport({width: 320, height: 480, deviceScaleFactor, isMobile: true, hasTouch: true});
  page.on("pageerror", (e) => console.log("page error:", e.message));
  return page;
}

async function firstFiles(browser, origin, check) {
  const context = await browser.createBrowserContext();
  try {
    const page = await phonePage(context, 2);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    // A round trip long enough that what the page asks for while it is parsed is asked for
    // before the first answer to a file of it comes.
    await cdp.send("Network.emulateNetworkConditions",
                   {offline: false, latency: 400, downloadThroughput: -1, uploadThroughput: -1});
    const requests = [];
    let firstAnswer = Infinity;
    cdp.on("Network.requestWillBeSent", (e) => {
      if (e.request.url.startsWith(origin))
        requests.push({path: new URL(e.request.url).pathname.slice(1), at: e.timestamp, initiator: e.initiator.type});
    });
    cdp.on("Network.responseReceived", (e) => {
      if (e.type !== "Document" && e.response.url.startsWith(origin)) firstAnswer = Math.min(firstAnswer, e.timestamp);
    });
    await page.goto(`${origin}/`);
    check(await firstFrame(page), "a first visit draws its first frame");
    await cdp.send("Network.emulateNetworkConditions",
                   {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    // What the page asked for before its first frame, on its own clock.
    const seen = await page.evaluate(() => {
      const mark = performance.getEntriesByName("lumivara-first-frame")[0].startTime;
      const asked = performance.getEntriesByType("resource").filter((r) => r.startTime < mark)
        .map((r) => new URL(r.name).pathname.slice(1));
      return {asked, files: Module.lvFiles, first: Module.lvFirstNames.slice(), early: Module.lvSqliteEarlyCalls || 0};
    });
    const before = requests.filter((r) => r.path === "" || seen.asked.includes(r.path));
    const expected = ["", ...seen.first, seen.files["lumivara.js"].url, seen.files["lumivara.wasm"].url];
    const fetched = before.map((r) => r.path).filter((p) => p !== "icons/icon-32.png");
    check(fetched.length === expected.length && expected.every((p) => fetched.includes(p)),
          "before the first frame the page fetches its first files at the device's density, its code, and each once",
          fetched.join(" "));
    const late = before.filter((r) => r.path !== "" && r.path !== "icons/icon-32.png" && r.at > firstAnswer);
    check(late.length === 0, "every one of them is asked for while the page is parsed, before the first file comes",
          late.map((r) => r.path).join(" "));
    const photo = seen.first.find((p) => /\/foto5(@[23]x)?\./.test(p));
    const photoAsked = before.filter((r) => r.path === photo);
    check(photoAsked.length === 1 && photoAsked[0].initiator === "parser",
          "the loading screen's photo is asked for once, by the page's head",
          photoAsked.map((r) => r.initiator).join(" "));
    const sqlite = seen.files["lumivara-sqlite.wasm"];
    check(!!sqlite && !before.some((r) => r.path === sqlite.url), "SQLite's code is not among them");
    const loaded = await page.waitForFunction(() => Module.lvSqliteReady === true, {timeout: 30000})
      .then(() => true, () => false);
    check(loaded && requests.some((r) => r.path === sqlite.url), "it comes after the first frame");
    // Into the lesson, a longer duration and a session started: saves, through SQLite.
    await screenIs(page, "menu");
    await page.touchscreen.tap(160, 390);  // "I want to meditate!"
    if (await screenIs(page, "zwischentext", 3000)) await page.touchscreen.tap(240, 15);  // "continue >"
    await screenIs(page, "meditation");
    await page.touchscreen.tap(80, 331);  // the duration's plus: 6 minutes
    await sleep(400);
    await page.touchscreen.tap(160, 447);  // start
    const started = await screenIs(page, "meditationstart");
    const early = await page.evaluate(() => Module.lvSqliteEarlyCalls || 0);
    // The session's start saved the duration; its copy to IndexedDB ends before the page goes.
    await page.waitForFunction((t) => Module.lvLastPersist > t, {timeout: 15000}, Date.now() - 1000).catch(() => {});
    check(started && seen.early === 0 && early === 0, "no SQLite function is called before its code has come",
          String(early));
    await page.close();
    const again = await phonePage(context, 2);
    await again.goto(`${origin}/`);
    await firstFrame(again);
    await screenIs(again, "menu");
    await again.touchscreen.tap(160, 390);
    if (await screenIs(again, "zwischentext", 3000)) await again.touchscreen.tap(240, 15);
    await screenIs(again, "meditation");
    check(await duration(again, "6"), "what the first visit saved is there at the next",
          await again.evaluate(() => (document.querySelector('input[aria-label="I meditate for"]') || {}).value));
    await again.close();
  } finally {
    await context.close();
  }
}

// Puts the kept copy of web/test/fixtures/kept-copy.json into this profile's IndexedDB, as the
// page of the build that made it left it there.
function restoreKeptCopy(page, dump) {
  return page.evaluate(async (dump) => {
    for (const [name, db] of Object.entries(dump)) {
      const open = indexedDB.open(name, db.version);
      open.onupgradeneeded = () => {
        for (const [store, content] of Object.entries(db.stores)) {
          const s = open.result.createObjectStore(store);
          for (const i of content.indexes) s.createIndex(i.name, i.keyPath, {unique: i.unique});
        }
      };
      const handle = await new Promise((resolve, reject) => { open.onsuccess = () => resolve(open.result); open.onerror = reject; });
      for (const [store, content] of Object.entries(db.stores)) {
        const t = handle.transaction(store, "readwrite");
        for (const e of content.entries) {
          const value = {timestamp: new Date(e.timestamp), mode: e.mode};
          if (e.contents !== null) value.contents = Uint8Array.from(atob(e.contents), (c) => c.charCodeAt(0));
          t.objectStore(store).put(value, e.key);
        }
        await new Promise((resolve, reject) => { t.oncomplete = resolve; t.onerror = reject; });
      }
      handle.close();
    }
    return true;
  }, dump);
}

async function keptCopy(browser, origin, check) {
  const dump = JSON.parse(readFileSync(join(here, "fixtures", "kept-copy.json"), "utf8"));
  const context = await browser.createBrowserContext();
  try {
    const setup = await phonePage(context, 2);
    // A page of the origin that is not the app, to reach its IndexedDB.
    await setup.goto(`${origin}/manifest.webmanifest`);
    check(await restoreKeptCopy(setup, dump), "the kept copy of the build before is in IndexedDB");
    await setup.close();
    for (const visit of ["first", "second"]) {
      const page = await phonePage(context, 2);
      await page.goto(`${origin}/`);
      const drawn = await firstFrame(page);
      const ready = await page.evaluate(() => Module.lvSqliteReady === true);
      check(drawn && ready, `${visit} start on the kept copy: SQLite's code has come before the first frame`);
      await screenIs(page, "menu");
      await page.touchscreen.tap(160, 390);  // "I want to meditate!"
      if (await screenIs(page, "zwischentext", 3000)) await page.touchscreen.tap(240, 15);
      const lesson = await screenIs(page, "meditation");
      check(lesson && await duration(page, "7"), `${visit} start: the lesson has the duration kept, 7 minutes`);
      await page.touchscreen.tap(60, 15);  // "< back"
      await screenIs(page, "menu");
      const {rows, total} = await exported(page);
      check(total === 3 && rows.length === 2 && rows.every((r) => /,false,interrupted$/.test(r)) &&
            /,5,2,1,1,/.test(rows[0]) && /,7,1,1,1,/.test(rows[1]),
            `${visit} start: the journal and the total are as the build before kept them`,
            `${total} min: ${rows.join(" | ")}`);
      // Leaving saves; the copy to IndexedDB ends before the page goes.
      await page.evaluate(() => Module.lvPersist && Module.lvPersist());
      await sleep(1500);
      await page.close();
    }
  } finally {
    await context.close();
  }
}

async function density(browser, origin, check) {
  const context = await browser.createBrowserContext();
  try {
    const page = await phonePage(context, 3);
    await page.goto(`${origin}/`);
    await firstFrame(page);
    const pixels = () => page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return {screen: document.body.dataset.screen, ratio: Module.canvas.width / r.width,
              height: Module.canvas.height / r.height};
    });
    const at = [];
    await screenIs(page, "menu");
    at.push(await pixels());
    await page.touchscreen.tap(160, 390);
    if (await screenIs(page, "zwischentext", 3000)) await page.touchscreen.tap(240, 15);
    await screenIs(page, "meditation");
    at.push(await pixels());
    await page.touchscreen.tap(160, 447);  // start
    await screenIs(page, "meditationstart");
    at.push(await pixels());
    await page.touchscreen.tap(160, 447);  // cancel, at 2x: the tap still finds its button
    const ended = await screenIs(page, "menu");
    at.push(await pixels());
    const said = at.map((p) => `${p.screen} ${p.ratio}x${p.height}`).join(", ");
    check(at[0].ratio === 3 && at[1].ratio === 3 && at[0].height === 3 && at[1].height === 3,
          "a 3x phone draws the start screen and the lesson at 3x", said);
    check(at[2].screen === "meditationstart" && at[2].ratio === 2 && at[2].height === 2,
          "and the session at 2x", said);
    check(ended && at[3].ratio === 3 && at[3].height === 3,
          "a tap ends the session, and the screen after it is drawn at 3x again", said);
    await page.close();
  } finally {
    await context.close();
  }
}

export async function firstVisitChecks({browser, origin, check}) {
  await firstFiles(browser, origin, check);
  await keptCopy(browser, origin, check);
  await density(browser, origin, check);
}
