// The three browser engines a phone user meets, as Debian ships them, behind one small tab
// interface, so that a check runs unchanged in each:
// - chromium: headless, driven by puppeteer-core over CDP;
// - firefox: Firefox ESR in a window on a virtual display (headless it has no WebGL here),
//   driven by puppeteer-core over WebDriver BiDi;
// - webkit: WebKitGTK's MiniBrowser in a window on a virtual display, driven by
//   WebKitWebDriver through selenium-webdriver (the engine family of every iPhone browser).
// Each runs as a phone does: background throttling on, sound played (to the test's own
// PulseAudio server when one is given), touch where the engine takes it (WebKitGTK turns a
// touch into mouse events; the app takes either), at a phone's pixel density.
//
// A tab: {engine, goto(url), reload(), evaluate(fn, ...args), waitFor(fn, timeoutMs, ...args),
// tap(x, y), screenshot(), viewport(), close()}; `page` is puppeteer's page (chromium, firefox),
// `driver` selenium's driver (webkit).
import {spawn} from "node:child_process";
import {existsSync} from "node:fs";
import {createServer} from "node:net";
import {join} from "node:path";

import {own} from "./children.mjs";
import {asAPhone} from "./phone.mjs";

export const engineNames = ["chromium", "firefox", "webkit"];

const binaries = {
  chromium: "/usr/bin/chromium",
  firefox: "/usr/bin/firefox-esr",
  webkit: "/usr/bin/WebKitWebDriver",
  webkitBrowser: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
};

// Why an engine cannot run here, or "" when it can.
export function missing(engine) {
  if (engine === "webkit") {
    if (!existsSync(binaries.webkit)) return `no ${binaries.webkit} (Debian's webkit2gtk-driver)`;
    if (!existsSync(binaries.webkitBrowser)) return `no ${binaries.webkitBrowser}`;
    return "";
  }
  return existsSync(binaries[engine]) ? "" : `no ${binaries[engine]}`;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until fn(...args) in the page returns something truthy; that value, or null after
// timeoutMs. Polls from here, so a page whose timers are throttled is asked all the same.
async function poll(evaluate, fn, timeoutMs, args) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await evaluate(fn, ...args).catch(() => null);
    if (value) return value;
    if (Date.now() >= end) return null;
    await sleep(100);
  }
}

async function puppeteerTab(engine, browser, {width, height, scale}) {
  // The browser leads a process group of its own (puppeteer starts it so): it ends with the test.
  const forget = browser.process() ? own(browser.process(), true) : () => {};
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: scale, hasTouch: engine === "chromium",
                          isMobile: engine === "chromium"});
  page.on("pageerror", (e) => console.log(`[${engine}] page error:`, e.message));
  const evaluate = (fn, ...args) => page.evaluate(fn, ...args);
  return {
    engine, page, browser,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate,
    waitFor: (fn, timeoutMs, ...args) => poll(evaluate, fn, timeoutMs, args),
    tap: (x, y) => page.touchscreen.tap(x, y),
    screenshot: () => page.screenshot({encoding: "base64", type: "png"}),
    viewport: () => evaluate(() => ({width: innerWidth, height: innerHeight, ratio: devicePixelRatio})),
    close: async () => {
      await browser.close().catch(() => {});
      forget();
    },
  };
}

async function launchChromium(puppeteer, {profile, env, width, height, scale, lang}) {
  const browser = await puppeteer.launch({
    executablePath: binaries.chromium, headless: true, userDataDir: profile,
    env: {...process.env, ...env, LANG: `${lang.replace("-", "_")}.UTF-8`, LANGUAGE: lang.replace("-", "_")},
    ...asAPhone,
    args: ["--no-sandbox", `--lang=${lang}`, "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--autoplay-policy=user-gesture-required", "--no-first-run"],
  });
  return puppeteerTab("chromium", browser, {width, height, scale});
}

async function launchFirefox(puppeteer, {profile, env, display, width, height, scale, lang}) {
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: binaries.firefox, headless: false, userDataDir: profile,
    // A call that Firefox leaves unanswered (seen after the walk's reload) fails in a minute,
    // not puppeteer's three, which would run the whole browser test out of its time.
    protocolTimeout: 60000,
    env: {...process.env, ...env, DISPLAY: display, MOZ_HEADLESS: "", LANG: `${lang.replace("-", "_")}.UTF-8`},
    extraPrefsFirefox: {
      "intl.accept_languages": lang, "intl.locale.requested": lang,
      // Sound waits for a gesture, as on a phone; touch events as a phone sends them.
      "media.autoplay.default": 1, "media.autoplay.blocking_policy": 0, "dom.w3c_touch_events.enabled": 1,
    },
  });
  return puppeteerTab("firefox", browser, {width, height, scale});
}

// A port free now, for WebKit's driver (which takes no port 0).
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function launchWebKit({profile, env, display, width, height, scale, lang}) {
  const {Builder} = await import("selenium-webdriver");
  // The driver leads a process group of its own, so that its browser ends with it.
  const port = await freePort();
  const server = spawn(binaries.webkit, [`--port=${port}`, "--host=127.0.0.1"], {
    detached: true, stdio: "ignore",
    env: {...process.env, ...env, DISPLAY: display, GDK_SCALE: String(scale), GDK_DPI_SCALE: "1",
          LANG: `${lang.replace("-", "_")}.UTF-8`, LANGUAGE: lang.replace("-", "_"),
          XDG_DATA_HOME: join(profile, "data"), XDG_CACHE_HOME: join(profile, "cache")},
  });
  const forget = own(server, true);
  const stopServer = async () => {
    try { process.kill(-server.pid, "SIGTERM"); } catch { /* gone */ }
    await sleep(300);
    try { process.kill(-server.pid, "SIGKILL"); } catch { /* gone */ }
    forget();
  };
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    const up = await fetch(`${url}/status`).then((r) => r.ok, () => false);
    if (up) break;
    if (i > 100) {
      await stopServer();
      throw new Error("WebKitWebDriver did not answer");
    }
    await sleep(100);
  }
  let driver;
  try {
    driver = await new Builder().usingServer(url).withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": {binary: binaries.webkitBrowser, args: ["--automation"]},
    }).build();
  } catch (e) {
    await stopServer();
    throw e;
  }
  await driver.manage().setTimeouts({script: 600000});
  // The page's size as asked (the window is at least 447 CSS pixels wide here): the window
  // adds its toolbar's height.
  const inner = () => driver.executeScript("return [innerWidth, innerHeight]");
  await driver.manage().window().setRect({width, height});
  const [iw, ih] = await inner();
  await driver.manage().window().setRect({width: width + Math.max(0, width - iw), height: height + (height - ih)});

  // Runs fn in the page with its arguments (they and its result travel as JSON); awaits a
  // promise it returns.
  const evaluate = async (fn, ...args) => {
    const answer = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
         .then((v) => done({v: v === undefined ? null : v}), (e) => done({e: String(e && e.stack || e)}));`,
      ...args);
    if (answer && answer.e) throw new Error(answer.e);
    return answer ? answer.v : null;
  };
  return {
    engine: "webkit", driver,
    goto: (u) => driver.get(u),
    reload: () => driver.navigate().refresh(),
    evaluate,
    waitFor: (fn, timeoutMs, ...args) => poll(evaluate, fn, timeoutMs, args),
    tap: async (x, y) => {
      const {Origin} = await import("selenium-webdriver/lib/input.js");
      await driver.actions({async: true}).move({x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT})
        .press().release().perform();
    },
    screenshot: () => driver.takeScreenshot(),
    viewport: () => evaluate(() => ({width: innerWidth, height: innerHeight, ratio: devicePixelRatio})),
    close: async () => {
      await driver.quit().catch(() => {});
      await stopServer();
    },
  };
}

// Starts the engine with a new profile in `profile`; env is added to the browser's environment
// (the PulseAudio server's), display names the X display for the windowed engines. width and
// height are the page's CSS size (WebKit's window is at least 447 wide), scale its pixel ratio.
export async function launchEngine(engine, {profile, env = {}, display, width = 320, height = 480, scale = 2,
                                            lang = "en-US"}) {
  const why = missing(engine);
  if (why) throw new Error(why);
  const options = {profile, env, display, width, height, scale, lang};
  if (engine === "webkit") return launchWebKit(options);
  const puppeteer = (await import("puppeteer-core")).default;
  return engine === "firefox" ? launchFirefox(puppeteer, options) : launchChromium(puppeteer, options);
}

// Where a point of the app's 320 x 480 content lies in a page of the given size: the content is
// letterboxed in the middle at the largest scale that fits.
export function contentPoint(viewport, x, y) {
  const s = Math.min(viewport.width / 320, viewport.height / 480);
  return [(viewport.width - 320 * s) / 2 + x * s, (viewport.height - 480 * s) / 2 + y * s];
}
