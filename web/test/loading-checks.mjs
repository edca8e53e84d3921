// The page's start when the app's files do not come as they should, each in a fresh browser
// context (no service worker, nothing cached), through a server in front of the site that
// misbehaves as asked:
// - the app's code served as another type than application/wasm (streaming compilation refuses
//   it), and a browser without streaming compilation: the app starts from the code's bytes;
// - the first files failing: the loading screen says so in the page's language (German
//   here) with a button a screen reader finds by its name and the keyboard reaches; pressing it
//   starts the app once the file comes;
// - the same where the app has run before in a browser whose language the app has no texts
//   for (es-MX): the notice is in the app's language (English), not the browser's.
import {request, createServer} from "node:http";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A server in front of `origin`; `faults` says what it does wrong.
async function frontServer(origin, faults) {
  const server = createServer((req, res) => {
    if (faults.failFirst > 0 && req.url.startsWith("/first/")) {
      faults.failFirst--;
      res.writeHead(503, {"Content-Type": "text/plain"}).end("unavailable");
      return;
    }
    const up = request(origin + req.url, {method: req.method, headers: req.headers}, (answer) => {
      const headers = {...answer.headers};
      if (faults.wrongType && req.url.endsWith(".wasm")) headers["content-type"] = "application/octet-stream";
      res.writeHead(answer.statusCode, headers);
      answer.pipe(res);
    });
    up.on("error", () => res.destroy());
    req.pipe(up);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return server;
}

const started = (page, ms = 30000) =>
  page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: ms}).then(() => true, () => false);

export async function loadingChecks({browser, origin, check}) {
  const faults = {failFirst: 0, wrongType: false};
  const server = await frontServer(origin, faults);
  const front = `http://127.0.0.1:${server.address().port}/`;
  const fresh = async (prepare) => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
    const warnings = [];
    page.on("console", (m) => { if (m.type() === "warn") warnings.push(m.text()); });
    if (prepare) await page.evaluateOnNewDocument(prepare);
    return {context, page, warnings};
  };
  try {
    faults.wrongType = true;
    let {context, page, warnings} = await fresh();
    await page.goto(front);
    check(await started(page) && warnings.some((w) => w.includes("compiled from its bytes")),
          "the app's code not served as application/wasm: the app starts from its bytes", warnings.join(" | "));
    await context.close();
    faults.wrongType = false;

    ({context, page} = await fresh(() => { delete WebAssembly.compileStreaming; }));
    await page.goto(front);
    check(await started(page), "a browser without streaming compilation starts the app from its bytes");
    await context.close();

    faults.failFirst = Infinity;
    ({context, page} = await fresh(() => {
      Object.defineProperty(navigator, "language", {get: () => "de-DE"});
      Object.defineProperty(navigator, "languages", {get: () => ["de-DE"]});
    }));
    await page.goto(front);
    const said = await page.waitForSelector("#loading-failed", {timeout: 20000}).then(() => true, () => false);
    const text = said ? await page.$eval("#loading-failed", (e) => e.textContent) : "";
    const nodes = [];
    const walk = (n) => { if (!n) return; nodes.push([n.role, n.name || ""]); (n.children || []).forEach(walk); };
    walk(await page.accessibility.snapshot({interestingOnly: true}));
    const button = nodes.find(([role, name]) => role === "button" && name === "Erneut versuchen");
    check(said && text.includes("Lumivara konnte nicht geladen werden") && !!button &&
          nodes.some(([role]) => role === "alert"),
          "a first file that fails: the loading screen says so in the page's language, with its button",
          `${text}; ${JSON.stringify(nodes.filter(([r]) => r !== "StaticText" && r !== "generic"))}`);
    const focused = await page.evaluate(() => document.activeElement && document.activeElement.textContent);
    check(focused === "Erneut versuchen", "the button has the keyboard's focus", String(focused));
    faults.failFirst = 0;
    await page.keyboard.press("Enter");
    await sleep(200);
    check(await started(page), "Enter on it starts the app once the file comes");
    await context.close();

    // A phone in Mexico where the app has run before: the app is English, and so is the
    // loading screen's notice at a later start whose files do not come (the browser's language
    // alone would say it in Spanish). Its browser has dropped the site's caches meanwhile.
    faults.failFirst = 0;
    ({context, page} = await fresh(() => {
      Object.defineProperty(navigator, "language", {get: () => "es-MX"});
      Object.defineProperty(navigator, "languages", {get: () => ["es-MX"]});
    }));
    await page.goto(front);
    const ran = await started(page) && await page.waitForFunction(
      () => (localStorage.getItem("lumivara-texts") || "").includes("cannotLoad"), {timeout: 10000})
      .then(() => true, () => false);
    await page.evaluate(async () => {
      // (A context of its own may have no service worker at all.)
      if (navigator.serviceWorker)
        for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
      if (self.caches) for (const name of await caches.keys()) await caches.delete(name);
    });
    await page.setCacheEnabled(false);
    faults.failFirst = Infinity;
    await page.reload();
    const saidAgain = await page.waitForSelector("#loading-failed", {timeout: 20000}).then(() => true, () => false);
    const textAgain = saidAgain ? await page.$eval("#loading-failed", (e) => e.textContent) : "";
    check(ran && textAgain === "Lumivara could not be loaded. Please check the connection.Retry",
          "es-MX, the app run before: a start whose files do not come says so in the app's language",
          textAgain);
    faults.failFirst = 0;
    await context.close();
  } finally {
    server.closeAllConnections();
    server.close();
  }
}
