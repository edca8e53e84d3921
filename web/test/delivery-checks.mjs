// How the site is delivered: each compressed rendering the build wrote goes out with its
// Content-Encoding and Vary and decodes to the file's own bytes, the caching headers fit the
// names (hashed ones for good, the page and the service worker revalidated), and a phone at
// twice the pixel density gets the images rendered for it: the lesson's Start button on the
// canvas matches its @2x rendering better than its 1x file scaled up.
import {request} from "node:http";
import {readdirSync, readFileSync, statSync} from "node:fs";
import {join, relative} from "node:path";
import {brotliDecompressSync, gunzipSync} from "node:zlib";

import {asAPhone} from "./phone.mjs";

function get(url, encoding) {
  return new Promise((ok, fail) => {
    const req = request(url, {headers: {"Accept-Encoding": encoding}}, (res) => {
      const parts = [];
      res.on("data", (c) => parts.push(c));
      res.on("end", () => ok({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    });
    req.on("error", fail);
    req.end();
  });
}

function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

async function compressedDelivery({site, origin, check}) {
  const compressed = filesUnder(site).filter((f) => f.endsWith(".br"))
    .map((f) => relative(site, f.slice(0, -3)));
  check(compressed.includes("index.html") && compressed.some((f) => f.endsWith(".wasm")),
        "the build writes compressed renderings of the page and the app", compressed.length);
  const failed = [];
  for (const name of compressed) {
    const own = readFileSync(join(site, name));
    for (const [encoding, decode] of [["br", brotliDecompressSync], ["gzip", gunzipSync]]) {
      const r = await get(`${origin}/${name}`, `${encoding}`);
      const same = r.status === 200 && r.headers["content-encoding"] === encoding &&
                   /accept-encoding/i.test(r.headers.vary || "") && decode(r.body).equals(own);
      if (!same) failed.push(`${name} (${encoding}: ${r.status} ${r.headers["content-encoding"]})`);
    }
    const plain = await get(`${origin}/${name}`, "identity");
    if (plain.headers["content-encoding"] || !plain.body.equals(own)) failed.push(`${name} (identity)`);
  }
  check(failed.length === 0, "each compressed file goes out with its encoding and decodes to the file",
        failed.slice(0, 4).join(", "));

  const caching = async (name) => (await get(`${origin}/${name}`, "br")).headers["cache-control"] || "";
  const hashed = compressed.find((f) => /\.[0-9a-f]{8}\.wasm$/.test(f));
  check(/immutable/.test(await caching(hashed)) && /no-cache/.test(await caching("index.html")) &&
        /no-cache/.test(await caching("service-worker.js")),
        "hashed names are kept for good, the page and the service worker revalidated");
}

// The share of the Start button's opaque pixels on the canvas that differ from `image` drawn
// at the button's device pixels, in the page (which decodes PNGs).
async function startButtonDifference(page, box, ratio, pngBase64) {
  const shot = await page.screenshot({encoding: "base64", clip: box, captureBeyondViewport: false});
  return page.evaluate(async (shotData, assetData, w, h) => {
    const load = async (data) => createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const pixels = (bitmap) => {
      const c = new OffscreenCanvas(w, h);
      const g = c.getContext("2d");
      g.imageSmoothingQuality = "high";
      g.drawImage(bitmap, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const screen = pixels(await load(shotData)), asset = pixels(await load(assetData));
    let opaque = 0, differing = 0;
    for (let i = 0; i < screen.length; i += 4) {
      if (asset[i + 3] < 255) continue;
      opaque++;
      const d = Math.max(Math.abs(screen[i] - asset[i]), Math.abs(screen[i + 1] - asset[i + 1]),
                         Math.abs(screen[i + 2] - asset[i + 2]));
      if (d > 32) differing++;
    }
    return opaque ? differing / opaque : 1;
  }, shot, pngBase64, Math.round(box.width * ratio), Math.round(box.height * ratio));
}

async function densityImages({puppeteer, chromium, origin, resources, work, check}) {
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: join(work, "density-profile"), ...asAPhone,
    env: {...process.env, LANG: "en_US.UTF-8", LANGUAGE: "en_US"},
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--no-first-run"],
  });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000});
    // A screen has settled (its transition is over, touches count again) once no frame has
    // been drawn for a while.
    const settled = () => page.waitForFunction(() => {
      const now = Module.lvFrames;
      return new Promise((r) => setTimeout(() => r(Module.lvFrames === now), 800));
    }, {timeout: 20000, polling: 1000});
    // The first day's way to the lesson: the entry, then past the interstitial.
    const reach = async (x, y, name) => {
      await settled();
      await page.mouse.click(x, y);
      return page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: 20000}, name)
        .then(() => true, () => false);
    };
    const there = await reach(160, 390, "zwischentext") && await reach(240, 15, "meditation");
    check(there, "a 2x phone reaches the lesson", await page.evaluate(() => document.body.dataset.screen));
    await settled();
    const box = {x: 60, y: 422, width: 200, height: 50};  // the Start button, in points
    const sharp = readFileSync(join(resources, "starten1-en_US@2x.png")).toString("base64");
    const plain = readFileSync(join(resources, "starten1-en_US.png")).toString("base64");
    const toSharp = await startButtonDifference(page, box, 2, sharp);
    const toPlain = await startButtonDifference(page, box, 2, plain);
    check(toSharp < 0.005 && toSharp < toPlain, "a 2x phone draws the Start button from its 2x rendering",
          `${(100 * toSharp).toFixed(2)} % of its opaque pixels differ from it, ` +
          `${(100 * toPlain).toFixed(2)} % from the 1x file scaled up`);
  } finally {
    await browser.close().catch(() => {});
  }
}

export async function deliveryChecks(context) {
  await compressedDelivery(context);
  await densityImages(context);
}
