// The start screen's pictures on a phone at twice the pixel density: the page decodes them
// with the browser while the app arrives and the app takes those pixels (Module.lvPageDecoded
// counts them), on the first and the returning visit; the page keeps no copy after the first
// frame; a browser without createImageBitmap gets the same pictures from the app's own
// decoder; and they are drawn at their size in points, as a 1x phone draws them, although only
// their 2x renderings are there before the first frame.
import {join} from "node:path";

import {asAPhone} from "./phone.mjs";

// Where the start screen shows its pictures, in points: the photo beside the app's name and
// the paper under the entries (with their labels, the same in every run).
const photo = {x: 200, y: 0, width: 110, height: 230};
const paper = {x: 0, y: 300, width: 320, height: 180};

// The share of pixels of two screenshots (PNG, base64) differing by more than 32 levels in
// some channel, both drawn at w x h in the page; 1 when one is missing.
function differing(page, a, b, w, h) {
  return page.evaluate(async (a, b, w, h) => {
    const pixels = async (data) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
      const g = new OffscreenCanvas(w, h).getContext("2d");
      g.imageSmoothingQuality = "high";
      g.drawImage(bitmap, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    let count = 0;
    for (let i = 0; i < x.length; i += 4) {
      const d = Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2]));
      if (d > 32) count++;
    }
    return count / (w * h);
  }, a, b, w, h);
}

export async function imagesChecks({puppeteer, chromium, origin, work, check}) {
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: join(work, "images-profile"), ...asAPhone,
    env: {...process.env, LANG: "en_US.UTF-8", LANGUAGE: "en_US"},
    args: ["--no-sandbox", "--lang=en-US", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--no-first-run"],
  });
  // The settled start screen of a page in a context of its own (a first visit), its crops.
  const start = async (page, ratio) => {
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: ratio, isMobile: true, hasTouch: true});
    await page.goto(`${origin}/`);
    return shown(page);
  };
  const shown = async (page) => {
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1 &&
                                     document.body.dataset.screen === "menu", {timeout: 60000});
    await page.waitForFunction(() => {
      const now = Module.lvFrames;
      return new Promise((r) => setTimeout(() => r(Module.lvFrames === now), 800));
    }, {timeout: 20000, polling: 1000});
    const crop = (clip) => page.screenshot({encoding: "base64", clip, captureBeyondViewport: false});
    return {photo: await crop(photo), paper: await crop(paper),
            decoded: await page.evaluate(() => Module.lvPageDecoded || 0),
            kept: await page.evaluate(() => Module.lvPageImages === null ? 0 :
                                            Object.keys(Module.lvPageImages || {}).length)};
  };
  const fresh = async () => (await browser.createBrowserContext()).newPage();
  try {
    const page = await fresh();
    const normal = await start(page, 2);
    check(normal.decoded === 2 && normal.kept === 0,
          "the start screen's pictures come from the page's decode, handed over once",
          `${normal.decoded} taken, ${normal.kept} left on the page`);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.reload();
    const again = await shown(page);
    check(again.decoded === 2 && again.kept === 0,
          "the returning visit takes the page's decoded pictures too", `${again.decoded} taken`);

    const without = await fresh();
    await without.evaluateOnNewDocument(() => { delete window.createImageBitmap; });
    const own = await start(without, 2);
    const ownPhoto = await differing(page, own.photo, normal.photo, 220, 460);
    const ownPaper = await differing(page, own.paper, normal.paper, 640, 360);
    check(own.decoded === 0 && ownPhoto < 0.005 && ownPaper < 0.005,
          "without the page's decode the app draws the same pictures itself",
          `${own.decoded} taken; ${(100 * ownPhoto).toFixed(2)} % of the photo's pixels and ` +
          `${(100 * ownPaper).toFixed(2)} % of the paper's differ`);

    const plain = await fresh();
    const single = await start(plain, 1);
    const sized = await differing(page, normal.photo, single.photo, 110, 230);
    check(sized < 0.02, "a 2x phone draws the start screen's photo at the size a 1x phone does",
          `${(100 * sized).toFixed(2)} % of its pixels differ`);
  } finally {
    await browser.close().catch(() => {});
  }
}
