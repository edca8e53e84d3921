// The returning visit, with the service worker in charge: the page reads the first screen's
// files from the service worker's cache itself (no request for them), the app's code and the
// loading screen's photo (which the page's head asks for) come through the worker from its
// cache (nothing reaches the server), a file missing there is
// fetched from the network and kept again, and a new build on the server starts at the visit
// after the one that found it, from the cache as well.
//
// returningChecks({browser, serve, site, work, check}) runs in a browser context of its own,
// on a server of its own serving a link to the site, so that a new build can take its place.
import {copyFileSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync,
        symlinkSync, writeFileSync} from "node:fs";
import {join, resolve} from "node:path";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The first screen's files (fonts and pictures) the page loads before its first frame, but the
// loading screen's photo, which the page's head asks for before the page can know that a
// service worker answers; and what comes through the worker: the app's code and that photo.
// Under their hashed names.
function firstFiles(page) {
  return page.evaluate(() => Module.lvFirstNames.filter((n) => !/\/foto5(@[23]x)?\./.test(n)));
}
function appFiles(page) {
  return page.evaluate(() => ["lumivara.wasm", "lumivara.js", "lumivara-sqlite.wasm"]
    .filter((k) => Module.lvFiles[k]).map((k) => Module.lvFiles[k].url)
    .concat(Module.lvFirstNames.filter((n) => /\/foto5(@[23]x)?\./.test(n))));
}

// What the page requested of them (resource timing) and the server saw of them, since `since`.
async function requested(page, urls, served, since) {
  const entries = await page.evaluate((list) => performance.getEntriesByType("resource")
    .map((r) => new URL(r.name).pathname.slice(1)).filter((n) => list.includes(n)), urls);
  return {page: entries, server: served.slice(since).filter((p) => urls.includes(p.slice(1)))};
}

async function visit(page) {
  await page.reload();
  return page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000})
    .then(() => true, () => false);
}

// Until the page's own copy of the files it used to the cache is done (after the first frame).
function restLoaded(page) {
  return page.waitForFunction(() => !Module.lvRestPending, {timeout: 60000, polling: 200})
    .then(() => sleep(1000));
}

// A copy of the site as the next build would publish it: the script under another hashed name
// (marking the app it starts), the page and the service worker naming it.
function nextBuild(site, into) {
  const copy = (from, to) => {
    mkdirSync(to, {recursive: true});
    for (const name of readdirSync(from)) {
      const path = join(from, name);
      if (statSync(path).isDirectory()) copy(path, join(to, name));
      else copyFileSync(path, join(to, name));
    }
  };
  copy(site, into);
  const script = readdirSync(into).find((n) => /^lumivara\.[0-9a-f]{8}\.js$/.test(n));
  const next = script.replace(/\.[0-9a-f]{8}\./, (h) => h === ".0badf00d." ? ".0badf00e." : ".0badf00d.");
  writeFileSync(join(into, next), readFileSync(join(into, script), "utf8") + "\nModule.lvBuildMark = \"next\";\n");
  for (const name of [script, `${script}.br`, `${script}.gz`, "index.html.br", "index.html.gz",
                      "service-worker.js.br", "service-worker.js.gz"]) rmSync(join(into, name), {force: true});
  for (const name of ["index.html", "service-worker.js"]) {
    const path = join(into, name);
    writeFileSync(path, readFileSync(path, "utf8").split(script).join(next));
  }
  return next;
}

export async function returningChecks({browser, serve, site, work, check}) {
  const live = join(work, "returning-site");
  symlinkSync(resolve(site), live);
  const served = [];
  const server = await serve(live, 0, (method, path) => served.push(path));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000});
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await restLoaded(page);
    const urls = await firstFiles(page), app = await appFiles(page);

    // From the cache: nothing asked of the service worker for the first screen's files, nothing
    // of the server for them or the app.
    let since = served.length;
    const started = await visit(page);
    const cached = await requested(page, urls, served, since);
    const appServed = (await requested(page, app, served, since)).server;
    const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
    check(started && controlled && urls.length > 0 && cached.page.length === 0 &&
          cached.server.length === 0 && appServed.length === 0,
          "a returning visit reads its first files from the cache, not through the service worker",
          JSON.stringify({started, controlled, files: urls, ...cached, appServed}));
    await restLoaded(page);

    // A file missing from the cache is fetched (through the service worker, from the network or
    // the browser's own cache) and kept again.
    const picture = urls.find((u) => u.endsWith(".jpg"));
    const font = urls.find((u) => u.endsWith(".ttf"));
    await page.evaluate((list) => caches.open("lumivara-app-" + Module.lvBuild).then((c) =>
      Promise.all(list.map((u) => c.delete(u)))), [picture, font]);
    since = served.length;
    const fellBack = await visit(page);
    const missing = await requested(page, urls, served, since);
    await restLoaded(page);
    const keptAgain = await page.evaluate((list) => Promise.all(list.map((u) => caches.match(u)))
      .then((r) => r.every((x) => !!x)), [picture, font]);
    check(fellBack && missing.page.length === 2 && keptAgain,
          "a file missing from the cache comes from the network, and is kept again",
          JSON.stringify({fellBack, keptAgain, ...missing}));

    // A new build: the visit that finds it still runs the one it came with, the next one the
    // new one, its files read from the cache as well.
    const next = nextBuild(resolve(site), join(work, "returning-next"));
    symlinkSync(join(work, "returning-next"), `${live}.new`);
    renameSync(`${live}.new`, live);
    const finding = await visit(page);
    const oldThere = await page.evaluate(() => Module.lvBuildMark === undefined);
    const installed = await page.waitForFunction((name) => navigator.serviceWorker.getRegistration()
      .then((r) => r && r.active && !r.installing && !r.waiting && caches.match(name))
      .then((kept) => !!kept), {timeout: 30000, polling: 300}, next).then(() => true, () => false);
    await restLoaded(page);
    since = served.length;
    const updated = await visit(page);
    const mark = await page.evaluate(() => Module.lvBuildMark || "earlier build");
    const newUrls = await firstFiles(page), newApp = await appFiles(page);
    const fromCache = await requested(page, newUrls, served, since);
    const newAppServed = (await requested(page, newApp, served, since)).server;
    check(finding && oldThere && installed && updated && mark === "next" && newApp.includes(next) &&
          fromCache.page.length === 0 && fromCache.server.length === 0 && newAppServed.length === 0,
          "a new build starts at the visit after the one that found it, from the cache",
          JSON.stringify({finding, oldThere, installed, updated, mark, ...fromCache, newAppServed}));
  } finally {
    await context.close().catch(() => {});
    server.close();
  }
}
