// Checks of the finished web app that a user would notice: a web view covers exactly the part
// of the app's drawn area it is given, at a portrait and a landscape phone size, and says so in
// the screen's language when its page cannot be reached; a first visit fetches each icon once.
//
// polishChecks(page, tools) runs on the main test's page (any screen; it leaves the app on the
// author page's parent, the help menu); tools: {check, waitForScreen, settled, serve, site, browser}.

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The app's drawn area in canvas pixels, as the platform letterboxes 320 x 480 points.
function drawnArea(page) {
  return page.evaluate(() => {
    const c = Module.canvas, css = c.getBoundingClientRect();
    const scale = Math.min(c.width / 320, c.height / 480);
    const w = Math.round(320 * scale), h = Math.round(480 * scale);
    return {x: Math.floor((c.width - w) / 2), y: Math.floor((c.height - h) / 2), w, h, scale,
            ratio: c.width / css.width, left: css.left, top: css.top};
  });
}

// A touch at a logical point of the app.
async function tapAt(page, x, y) {
  const a = await drawnArea(page);
  await page.touchscreen.tap(a.left + (a.x + x * a.scale) / a.ratio, a.top + (a.y + y * a.scale) / a.ratio);
}

// The open web view's rectangle in canvas pixels, with its state.
function viewRect(page) {
  return page.evaluate(() => {
    const f = document.querySelector(".lumivara-view");
    if (!f) return null;
    const c = Module.canvas, css = c.getBoundingClientRect(), r = f.getBoundingClientRect();
    const k = c.width / css.width;
    return {left: (r.left - css.left) * k, top: (r.top - css.top) * k, right: (r.right - css.left) * k,
            bottom: (r.bottom - css.top) * k, unreachable: f.dataset.unreachable === "1",
            srcdoc: f.srcdoc || ""};
  });
}

async function toAuthorPage(page, tools) {
  if (!await tools.waitForScreen(page, "help", 1000)) {
    await tapAt(page, 160, 325);  // "Introduction & Info"
    await tools.waitForScreen(page, "help");
  }
  await tapAt(page, 160, 276);    // "About the Author"
  return tools.waitForScreen(page, "autor");
}

async function authorViewAt(page, tools, size) {
  await page.setViewport({...size, hasTouch: true, isMobile: true});
  await page.waitForFunction((w, h) => Module.canvas.width === w && Module.canvas.height === h,
                             {timeout: 5000}, Math.round(size.width * size.deviceScaleFactor),
                             Math.round(size.height * size.deviceScaleFactor)).catch(() => {});
  await tools.settled(page);
  const reached = await toAuthorPage(page, tools);
  await tapAt(page, 225, 185);  // the first link
  await page.waitForSelector(".lumivara-view", {timeout: 5000}).catch(() => {});
  await tools.settled(page);
  const r = await viewRect(page), a = await drawnArea(page);
  const what = `${size.width} x ${size.height} at ${size.deviceScaleFactor}x`;
  // The author page's view: the drawn area's full width, from the header's lower edge (60
  // points down) to its bottom, so the header stays whole above it.
  const want = {left: a.x, right: a.x + a.w, top: a.y + Math.round(60 * a.scale), bottom: a.y + a.h};
  const off = r ? Math.max(...Object.keys(want).map((k) => Math.abs(r[k] - want[k]))) : Infinity;
  tools.check(reached && off <= 0.5, `the web view covers exactly its part of the drawn area, ${what}`,
              JSON.stringify({view: r && {left: r.left, top: r.top, right: r.right, bottom: r.bottom},
                              want}));
  await page.goBack();  // the back gesture closes the view with the page
  await tools.waitForScreen(page, "help");
}

// Offline, the view says in the screen's language that its page needs a connection.
async function offlineView(page, tools) {
  await toAuthorPage(page, tools);
  await page.setOfflineMode(true);
  await tapAt(page, 225, 225);  // the second link
  await page.waitForFunction(() => {
    const f = document.querySelector(".lumivara-view");
    return f && f.dataset.unreachable === "1";
  }, {timeout: 10000}).catch(() => {});
  const r = await viewRect(page);
  await page.setOfflineMode(false);
  tools.check(!!r && r.unreachable && r.srcdoc.includes("This page needs an internet connection.") &&
              r.srcdoc.includes("https://example.com/jonas-lindquart/"),
              "offline, a web view says that its page needs a connection, with the address",
              r ? r.srcdoc.slice(0, 400) : "no view");
  await page.goBack();
  await tools.waitForScreen(page, "help");
}

// A first visit in a fresh profile: no icon is fetched from the server twice, the page's own
// (icons/icon-32.png) once; the manifest's come when the browser wants them.
async function iconFetches(tools) {
  const fetched = {};
  const server = await tools.serve(tools.site, 0, (method, path) => {
    if (path.startsWith("/icons/")) fetched[path] = (fetched[path] || 0) + 1;
  });
  const context = await tools.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await sleep(1500);
    const twice = Object.entries(fetched).filter(([, n]) => n > 1);
    tools.check(fetched["/icons/icon-32.png"] === 1 && twice.length === 0,
                "a first visit fetches each icon once", JSON.stringify(fetched));
  } finally {
    await context.close();
    server.close();
  }
}

export async function polishChecks(page, tools) {
  await authorViewAt(page, tools, {width: 390, height: 844, deviceScaleFactor: 3});
  await authorViewAt(page, tools, {width: 844, height: 390, deviceScaleFactor: 2});
  await offlineView(page, tools);
  await iconFetches(tools);
}
