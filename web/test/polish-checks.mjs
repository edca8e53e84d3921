// Checks of the finished web app that a user would notice: a web view covers exactly the part
// of the app's drawn area it is given, at a portrait and a landscape phone size, and says so in
// the screen's language when its page cannot be reached; the letterbox bands and the browser's
// theme colour continue each screen's own edges, as the phone shows them; the rating opens the
// store's page in a new tab, and says so on the screen and to a screen reader when the browser
// lets none open; a first visit fetches each icon once.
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

// The letterbox as the phone shows it (a screenshot of the page, in canvas pixels): each band
// above and below is one colour, which at least half the content's edge row beside it shows;
// each row of a band at the side is the content's edge pixel on that row. With the theme colour
// the page gives the browser's bar.
async function bandsShown(page) {
  const shot = await page.screenshot({encoding: "base64", type: "png"});
  const a = await drawnArea(page);
  return page.evaluate(async (data, a) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height);
    const at = (x, y) => { const i = 4 * (y * px.width + x); return [px.data[i], px.data[i + 1], px.data[i + 2]]; };
    const near = (p, q, t) => p.every((v, k) => Math.abs(v - q[k]) <= t);
    const band = (y0, y1, edgeY) => {
      if (y1 - y0 < 4) return null;
      const colour = at(px.width >> 1, (y0 + y1) >> 1);
      let off = 0, alike = 0;
      for (let y = y0; y < y1; y += 3) for (let x = 0; x < px.width; x += 3) if (!near(at(x, y), colour, 2)) off++;
      for (let x = a.x; x < a.x + a.w; x++) if (near(at(x, edgeY), colour, 12)) alike++;
      return {colour, uniform: off === 0, alike: alike / a.w};
    };
    let sideOff = 0, sideRows = 0;
    if (a.x >= 4) {
      for (let y = a.y; y < a.y + a.h; y += 2, sideRows++) {
        if (!near(at(a.x - 3, y), at(a.x, y), 2) || !near(at(0, y), at(a.x, y), 2)) sideOff++;
        const right = a.x + a.w;
        if (!near(at(right + 2, y), at(right - 1, y), 2) || !near(at(px.width - 1, y), at(right - 1, y), 2)) sideOff++;
      }
    }
    const theme = document.querySelector('meta[name="theme-color"]').getAttribute("content");
    return {above: band(0, a.y, a.y), below: band(a.y + a.h, px.height, a.y + a.h - 1), sideOff, sideRows, theme};
  }, shot, a);
}

const hex = (rgb) => "#" + rgb.map((v) => v.toString(16).padStart(2, "0")).join("");
const close = (themeText, rgb) => {
  const t = [1, 3, 5].map((i) => parseInt(themeText.slice(i, i + 2), 16));
  return t.every((v, k) => Math.abs(v - rgb[k]) <= 2);
};

async function viewportOf(page, tools, size) {
  await page.setViewport({...size, hasTouch: true, isMobile: true});
  await page.waitForFunction((w, h) => Module.canvas.width === w && Module.canvas.height === h,
                             {timeout: 5000}, Math.round(size.width * size.deviceScaleFactor),
                             Math.round(size.height * size.deviceScaleFactor)).catch(() => {});
  await tools.settled(page);
}

async function bandChecks(page, tools) {
  // A portrait phone: bands above and below, on the help menu (a header) and the start screen.
  await viewportOf(page, tools, {width: 390, height: 844, deviceScaleFactor: 3});
  const seen = {};
  for (const name of ["help", "menu"]) {
    if (name === "menu") {
      await page.goBack();
      await tools.waitForScreen(page, "menu");
    }
    const b = await bandsShown(page);
    seen[name] = b;
    const ok = b.above && b.below && b.above.uniform && b.below.uniform && b.above.alike >= 0.5 &&
               b.below.alike >= 0.5 && close(b.theme, b.above.colour);
    tools.check(ok, `on a phone the bands and the theme colour continue the ${name} screen's edges`,
                JSON.stringify({above: b.above && {...b.above, colour: hex(b.above.colour)},
                                below: b.below && {...b.below, colour: hex(b.below.colour)}, theme: b.theme}));
  }
  tools.check(seen.help.above && seen.menu.above && hex(seen.help.above.colour) !== hex(seen.menu.above.colour),
              "the band above is each screen's own, not one colour for all",
              JSON.stringify([seen.help.theme, seen.menu.theme]));
  // A landscape phone: each row of the bands beside the start screen as its edge beside it.
  await viewportOf(page, tools, {width: 844, height: 390, deviceScaleFactor: 2});
  const side = await bandsShown(page);
  tools.check(side.sideRows > 100 && side.sideOff === 0,
              "on a landscape phone the side bands continue the start screen's edge rows",
              JSON.stringify({rows: side.sideRows, off: side.sideOff}));
}

// The rating in a phone's browser without a store: Google Play's page of this app in a new tab;
// where the browser lets no tab open (a pop-up blocker), the page says so at its foot, in the
// mirror a screen reader reads and in the live region.
async function ratingChecks(page, tools) {
  await viewportOf(page, tools, {width: 390, height: 844, deviceScaleFactor: 3});
  await tapAt(page, 160, 455);  // "Options"
  await tools.waitForScreen(page, "einstellungen");
  await tapAt(page, 160, 321);  // "Rate this app", in its sixth row
  const reached = await tools.waitForScreen(page, "bewerten");
  await page.evaluate(() => {
    const open = window.open;
    window.lvOpened = [];
    window.open = function (...args) {
      window.lvOpened.push(args[0]);
      return window.lvBlockTabs ? null : open.apply(window, args);
    };
  });
  const tabs = (await tools.browser.pages()).length;
  await tapAt(page, 160, 340);  // the rating button
  await tools.settled(page);
  const first = await page.evaluate(() => window.lvOpened.slice());
  const said = "The store page cannot be opened here.";
  const noticeShown = () => page.evaluate((text) =>
    [...document.querySelectorAll("#lumivara-a11y *")].some((e) => e.textContent === text), said);
  const pages = await tools.browser.pages();
  tools.check(reached && first.length === 1 &&
              first[0] === "https://play.google.com/store/apps/details?id=org.example.lumivara" &&
              pages.length > tabs && !(await noticeShown()),
              "the rating opens Google Play's page of this app in a new tab",
              JSON.stringify({asked: first, tabs: [tabs, pages.length]}));
  for (const p of pages) if (p !== page) await p.close().catch(() => {});

  await page.evaluate(() => { window.lvBlockTabs = true; });
  await tapAt(page, 160, 340);
  await tools.settled(page);
  const live = await page.evaluate(() => (document.getElementById("lumivara-live") || {}).textContent || "");
  const tree = await page.accessibility.snapshot({interestingOnly: true});
  const inTree = JSON.stringify(tree || {}).includes(said);
  tools.check(await noticeShown() && inTree && live.includes(said),
              "a tab the browser does not let open is said on the screen and to a screen reader",
              JSON.stringify({live, inTree}));
  await page.evaluate(() => { window.lvBlockTabs = false; });
  await page.goBack();
  await tools.waitForScreen(page, "einstellungen");
  await page.goBack();
  await tools.waitForScreen(page, "menu");
  await tapAt(page, 160, 325);  // "Introduction & Info"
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
  await bandChecks(page, tools);
  await ratingChecks(page, tools);
  await iconFetches(tools);
}
