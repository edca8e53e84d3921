// A new build deployed while a phone runs the old one. Build A is installed and a session runs
// when build B (other hashed names, a new build name, one piece of music changed) replaces it
// on the server, as a host's deploy does: A's files are gone from the site. The phone goes on
// using A for two minutes (the session, the music choice, the archive, the journal): nothing
// it asks for is missing, no screen waits in vain. The next start runs B; the session's gongs
// were not fetched again for B (its sounds did not change), and every piece A kept is still
// at hand with the server gone, the changed one in B's version; A's own cache is gone.
// Each piece was downloaded once, however many byte ranges its media element asked for.
//
// node update-checks.mjs --site DIR [--chromium FILE]
// Exits 0 when all checks pass, 1 when one fails, 77 when something it needs is missing.
import {cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync,
        symlinkSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

import {asAPhone} from "./phone.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith("--")) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
const site = args.site;
const chromium = args.chromium || "/usr/bin/chromium";
const USE_MS = Number(args["use-ms"] || 120000);  // how long A is used after B is deployed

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
const {serve} = await import(join(here, "..", "serve.mjs"));

const failures = [];
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- The two builds ---------------------------------------------------------------------------
const work = mkdtempSync(join(tmpdir(), "lumivara-update-"));
const buildA = join(work, "a"), buildB = join(work, "b"), live = join(work, "live");
cpSync(resolve(site), buildA, {recursive: true});
const CHANGED = "musik2.ogg", KEPT = "musik1.ogg";
const nameA = /"lumivara\.([0-9a-f]{8})\.js"/.exec(readFileSync(join(buildA, "index.html"), "utf8"));
const buildNameA = /lvBuild:"([0-9a-f]{12})"/.exec(readFileSync(join(buildA, "index.html"), "utf8"));

// Build B as the site's build would publish it: every file under a hashed name under another
// (the app's script marking the build it starts), another build name, one sound changed (its
// version in the worker's table with it); the files only A named are gone from the site.
function hashedFiles(folder, under = "") {
  return readdirSync(join(folder, under), {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? hashedFiles(folder, join(under, e.name))
      : /\.[0-9a-f]{8}\.[a-z0-9]+$/.test(e.name) ? [join(under, e.name)] : []);
}
function makeBuildB() {
  cpSync(buildA, buildB, {recursive: true});
  const renamed = hashedFiles(buildB).map((name) => [name, name.replace(/\.([0-9a-f]{4})([0-9a-f]{4})\./,
    (m, a, b) => `.${a === "b0b0" ? "c0c0" : "b0b0"}${b}.`)]);
  const script = `lumivara.${nameA[1]}.js`;
  for (const [from, to] of renamed) {
    let bytes = readFileSync(join(buildB, from));
    if (from === script) bytes = Buffer.concat([bytes, Buffer.from("\nModule.lvBuildMark = \"B\";\n")]);
    writeFileSync(join(buildB, to), bytes);
    for (const name of [from, `${from}.br`, `${from}.gz`]) rmSync(join(buildB, name), {force: true});
  }
  // Without a renamed file's compressed renderings the host sends the file as it is.
  for (const name of ["index.html.br", "index.html.gz", "service-worker.js.br", "service-worker.js.gz"])
    rmSync(join(buildB, name), {force: true});
  const buildNameB = "b0b0b0b0b0b0";
  for (const name of ["index.html", "service-worker.js"]) {
    const path = join(buildB, name);
    let text = readFileSync(path, "utf8").split(buildNameA[1]).join(buildNameB);
    for (const [from, to] of renamed) text = text.split(from).join(to);
    if (name === "service-worker.js")
      text = text.replace(new RegExp(`("${CHANGED.replace(".", "\\.")}":")[0-9a-f]{12}"`), "$1c0ffeec0ffee\"");
    writeFileSync(path, text);
  }
  // Another piece in place of the changed one: a valid file of other bytes.
  cpSync(join(buildB, "sounds", "musik3.ogg"), join(buildB, "sounds", CHANGED));
  return buildNameB;
}
function deploy(folder) {
  symlinkSync(folder, `${live}.new`);
  renameSync(`${live}.new`, live);
}

// --- Driving the phone ------------------------------------------------------------------------
const screen = (page) => page.evaluate(() => document.body.dataset.screen || "");
async function waitForScreen(page, name, limitMs = 15000) {
  return page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: limitMs}, name)
    .then(() => sleep(700)).then(() => true, () => false);
}
// A touch where the app draws the element a screen reader names so (its mirror lies over it).
async function tapLabel(page, label) {
  const box = await page.waitForFunction((l) => {
    const el = [...document.querySelectorAll("#lumivara-a11y *")].find((e) =>
      (e.getAttribute("aria-label") || e.textContent || "").trim() === l);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return r.width > 0 ? {x: r.left + r.width / 2, y: r.top + r.height / 2} : null;
  }, {timeout: 10000}, label).then((h) => h.jsonValue(), () => null);
  if (!box) return false;
  await page.touchscreen.tap(box.x, box.y);
  return true;
}
async function go(page, label, to) {
  return (await tapLabel(page, label)) && await waitForScreen(page, to);
}

const served = [], missing = [];
const server = await serve(live, 0, (method, path) => { served.push(path); if (process.env.LV_DEBUG) console.log("served", path, Date.now()); },
                           {testHooks: true, missing: (path) => missing.push(path)});
const origin = `http://127.0.0.1:${server.address().port}`;
deploy(buildA);

const profile = join(work, "profile");
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  ...asAPhone,
  args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
         "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--lang=en-US"],
});
const pageErrors = [], failedAnswers = [], said = [];
// What the service workers say (their errors above all), for a failure's report.
browser.on("targetcreated", async (target) => {
  if (target.type() !== "service_worker") return;
  const worker = await target.worker().catch(() => null);
  if (!worker) return;
  worker.on("console", (m) => said.push(`worker: ${m.text()}`));
  worker.on("error", (e) => said.push(`worker error: ${e.message}`));
});
async function phonePage() {
  const page = await browser.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  page.on("console", (m) => { if (!/Ignored attempt to cancel/.test(m.text())) said.push(m.text()); });
  page.on("requestfailed", (r) => said.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`));
  page.on("response", (r) => { if (r.status() >= 400) failedAnswers.push(`${r.status()} ${r.url()}`); });
  await page.emulate({
    viewport: {width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
               "Chrome/120.0 Mobile Safari/537.36",
  });
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, "language", {get: () => "en-US"});
    Object.defineProperty(navigator, "languages", {get: () => ["en-US"]});
  });
  return page;
}
const started = (page) => page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000})
  .then(() => true, () => false);
const count = (list, path) => list.filter((p) => p === path).length;

try {
  // Build A, installed, its files kept.
  let page = await phonePage();
  await page.goto(`${origin}/`);
  check(await started(page), "build A starts");
  const installed = await page.waitForFunction(() => navigator.serviceWorker.controller &&
                                               Module.lvRestPending === false, {timeout: 60000, polling: 200})
    .then(() => true, () => false);
  check(installed, "build A's service worker is in charge and its files are here");
  await waitForScreen(page, "menu");

  // A session of A runs when B is deployed.
  const inSession = await go(page, "I want to meditate!", "zwischentext") && await go(page, "continue", "meditation") &&
                    await go(page, "Start", "meditationstart");
  check(inSession, "a session of build A runs", await screen(page));
  await sleep(3000);
  const buildNameB = makeBuildB();
  deploy(buildB);
  const deployed = Date.now(), servedBefore = served.length;
  // The browser may look for a new worker at any time: B then installs, and waits while the
  // session runs.
  await sleep(3000);
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update())).catch(() => {});
  const waited = await page.waitForFunction(() => navigator.serviceWorker.getRegistration()
    .then((r) => !!r.waiting), {timeout: 30000, polling: 250}).then(() => true, () => false);
  await sleep(10000);
  const stillWaiting = await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting));
  check(waited && stillWaiting && await screen(page) === "meditationstart",
        "build B's worker installs and waits while A's session runs", `${waited} ${stillWaiting}`);
  check(await go(page, "Cancel", "menu"), "the session ends by its cancel button", await screen(page));

  // Build A in use for two minutes: music (a piece kept, the one B changes), the archive, the
  // journal, round and round.
  let rounds = 0, stuck = "";
  const musicOn = await go(page, "Options", "einstellungen") && await go(page, "Music", "musik") &&
                  await tapLabel(page, "If you like, quiet music can accompany your meditation. Switch it on here and choose a piece.");
  await sleep(1000);
  check(musicOn, "music is switched on", await screen(page));
  // A piece plays a few seconds before the next step.
  const listen = () => page.waitForFunction(() => Module.lvAudio.playing(1), {timeout: 10000})
    .then(() => sleep(3000)).then(() => true, () => false);
  while (Date.now() - deployed < USE_MS) {
    const steps = [
      () => tapLabel(page, "Zurozeda Daruvadude"), listen,
      () => tapLabel(page, "Vud Ezu vo Vudezazudi"), listen,
      () => go(page, "Back", "einstellungen"), () => go(page, "Archive", "archiv"),
      () => go(page, "Back", "einstellungen"), () => go(page, "Statistics", "statistik"),
      () => go(page, "Journal", "journal"), () => go(page, "Back", "statistik"), () => go(page, "Back", "einstellungen"),
      () => go(page, "Music", "musik"),
    ];
    for (const step of steps) {
      if (!(await step())) { stuck = `${await screen(page)} (round ${rounds + 1})`; break; }
    }
    if (stuck) break;
    rounds++;
  }
  check(!stuck && rounds >= 2, "build A stays in use for two minutes after B replaced it: music, archive, journal",
        stuck ? `stuck on ${stuck}` : `${rounds} rounds`);
  check(missing.length === 0, "nothing build A asked for was missing from the site", missing.join(" "));
  check(failedAnswers.length === 0 && pageErrors.length === 0, "and nothing failed in the page",
        [...failedAnswers, ...pageErrors].join("; "));
  // B took over once A was idle; A's own files stay for A, which the site no longer has.
  const inCharge = await page.evaluate(() => navigator.serviceWorker.getRegistration()
    .then((r) => !!r.active && !r.waiting && !!navigator.serviceWorker.controller));
  const servedNow = served.length;
  const ownFiles = await page.evaluate(() => Promise.all(["lumivara.wasm", "rest.data"].map((k) =>
    fetch(Module.lvFiles[k].url, {cache: "no-store"}).then((r) => r.status, (e) => String(e)))));
  check(inCharge && ownFiles.every((st) => st === 200) && served.length === servedNow,
        "build B is in charge once A is idle, and A's own files are still there for A",
        `${inCharge} ${ownFiles.join(" ")}, ${served.length - servedNow} asked of the server`);
  const sinceDeploy = served.slice(servedBefore);
  check(count(served, `/sounds/${KEPT}`) === 1 && count(served, `/sounds/${CHANGED}`) === 1,
        "each piece came down once, however many byte ranges its player asked for",
        `${KEPT} ${count(served, `/sounds/${KEPT}`)}, ${CHANGED} ${count(served, `/sounds/${CHANGED}`)} times`);
  const gongsAgain = sinceDeploy.filter((p) => /^\/sounds\/(gong\d+|endgong)\.mp3$/.test(p));
  check(sinceDeploy.includes("/service-worker.js") && gongsAgain.length === 0,
        "build B's worker was found, and kept the session's gongs without fetching them again",
        `worker fetched: ${sinceDeploy.includes("/service-worker.js")}, gongs fetched: ${gongsAgain.join(" ")}`);

  // The next start runs B.
  await page.close();
  page = await phonePage();
  await page.goto(`${origin}/`);
  check(await started(page), "the next start starts");
  const running = await page.evaluate(() => [Module.lvBuild, Module.lvBuildMark || "A"]);
  check(running[0] === buildNameB && running[1] === "B", "and runs build B", running.join(" "));
  await page.waitForFunction(() => Module.lvRestPending === false, {timeout: 60000}).catch(() => {});
  const cachesOfB = await page.waitForFunction((a) => caches.keys().then((names) =>
    !names.includes("lumivara-app-" + a) ? names : null), {timeout: 20000, polling: 500}, buildNameA[1])
    .then((h) => h.jsonValue(), () => null);
  check(!!cachesOfB, "build A's own cache is gone once no page runs it", JSON.stringify(cachesOfB));

  // Offline: the pieces A kept are at hand, the changed one in B's version.
  await sleep(2000);
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
  const offline = await page.evaluate(async (names) => {
    const out = {};
    for (const n of names) {
      try {
        const r = await fetch("sounds/" + n);
        out[n] = r.ok ? (await r.arrayBuffer()).byteLength : r.status;
      } catch (e) {
        out[n] = String(e);
      }
    }
    return out;
  }, [KEPT, CHANGED]);
  const size = (folder, n) => readFileSync(join(folder, "sounds", n)).length;
  check(offline[KEPT] === size(buildA, KEPT), "the piece build A kept is still there offline",
        JSON.stringify(offline));
  check(offline[CHANGED] === size(buildB, CHANGED) && size(buildB, CHANGED) !== size(buildA, CHANGED),
        "the piece build B changed is kept in B's version", JSON.stringify(offline));
  const played = await go(page, "Options", "einstellungen") && await go(page, "Music", "musik") &&
                 await tapLabel(page, "Zurozeda Daruvadude") &&
                 await page.waitForFunction(() => Module.lvAudio.playing(1), {timeout: 10000}).then(() => true, () => false);
  check(played, "offline, the kept piece plays", await screen(page));
} finally {
  await browser.close().catch(() => {});
  server.close();
  rmSync(work, {recursive: true, force: true});
}

if (failures.length) console.log("The page said:\n" + said.join("\n"));
console.log(`${failures.length ? "FAILED" : "passed"}: the update test`);
process.exit(failures.length ? 1 : 0);
