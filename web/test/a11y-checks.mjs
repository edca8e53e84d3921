// The app as a screen reader and a keyboard user find it in the browser: on a phone-sized touch
// viewport at twice the pixel density, with the browser's background throttling left as a
// phone has it.
//
// - Every screen of the app's table (the scenario runner prints it), in German, English and
//   Spanish, reached by activating the mirror's elements (as a screen reader's double tap
//   does, never by a tap on the canvas): axe-core finds no violation but `region` (the mirror
//   has no landmarks), and every control's element covers 44 x 44 CSS pixels unless it meets
//   a neighbour's.
// - A keyboard walk through the main tasks: after every key the page's focus is on the
//   element of the app's focused node, and that element is named as expected.
// - The accessibility snapshot lists every screen's controls with their roles and their labels
//   in the page's language, and <html lang> follows the app's language; "Starten" so
//   activated starts a session, and the live region announces its start and end.
// - In Firefox ESR and WebKitGTK (engines.mjs), in German (in English where the engine's system
//   lacks a German locale): a keyboard walk through the main
//   screens, with the page's own key events, checking after every key that the page's focus is
//   the element of the app's focus; axe-core (its script put into the page) on each screen the
//   walk reaches. The whole audit and the driver's own keys stay Chromium's (puppeteer's CDP).
// - A 1-minute session with 2 gongs in a hidden page: each gong is announced within 1 s of
//   the moment it is heard (the audio oracle's onsets, on the real time the audio thread
//   renders them), and the end too.
import {spawnSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync} from "node:fs";
import {createRequire} from "node:module";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {AxePuppeteer} from "@axe-core/puppeteer";

import {installOracle, readOracle} from "./audio-oracle.mjs";
import {launchEngine, missing} from "./engines.mjs";
import {asAPhone} from "./phone.mjs";
import {startXvfb} from "./xvfb.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Flattens puppeteer's accessibility snapshot into [role, name] pairs.
function flatten(node, out = []) {
  if (!node) return out;
  out.push([node.role, node.name || "", node]);
  for (const c of node.children || []) flatten(c, out);
  return out;
}

const LANGUAGES = [["de-DE", "de"], ["en-US", "en"], ["es-ES", "es"]];

// A page as a phone in that language, in a browser context of its own (its own storage: a
// first start).
async function phonePage(browser, origin, language, tag) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.emulate({
    viewport: {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
               "Chrome/120.0 Mobile Safari/537.36",
  });
  await page.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, "language", {get: () => l});
    Object.defineProperty(navigator, "languages", {get: () => [l]});
  }, language);
  await page.goto(`${origin}/?a11y=${tag}`);
  await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000});
  // The mirror's elements are placed once the screens' move has ended; until then they are the
  // screen before's (which may have a control of the same name). Noted at each new screen: how
  // often the mirror had changed, so that a step waits for the new screen's own elements.
  await page.evaluate(() => {
    const shown = Module.lvScreenShown;
    window.lvMirrorAtScreen = Module.lvA11yStats.changes;
    Module.lvScreenShown = (name) => {
      window.lvMirrorAtScreen = Module.lvA11yStats.changes;
      shown(name);
    };
  });
  return {page, context};
}

// A browser as a phone runs one: it keeps throttling the background; only the test's own
// needs are added.
async function launch(puppeteer, chromium) {
  const profile = mkdtempSync(join(tmpdir(), "lumivara-a11y-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    ...asAPhone,
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--autoplay-policy=no-user-gesture-required", "--no-first-run"],
  });
  return {browser, done: async () => {
    await browser.close().catch(() => {});
    rmSync(profile, {recursive: true, force: true});
  }};
}

// `only` runs one part: "screens", "keys", "hidden", "walk" or "engines" (all when empty).
export async function a11yChecks({puppeteer, chromium, origin, check, runner, only = ""}) {
  const wanted = (part) => !only || only === part;
  // The hidden session takes a minute of the clock, mostly waiting: it runs meanwhile in a
  // browser of its own, whose tab in front is its own.
  const hidden = wanted("hidden") ? launch(puppeteer, chromium).then(async (b) => {
    try {
      await hiddenSession(b.browser, origin, check);
    } finally {
      await b.done();
    }
  }) : Promise.resolve();
  const {browser, done} = await launch(puppeteer, chromium);
  try {
    if (wanted("screens")) {
      const screens = screenTable(runner);
      check(screens.length >= 19, "the app's table of screens is read from the scenario runner", screens.join(" "));
      for (const [language, tag] of LANGUAGES) {
        const {page, context} = await phonePage(browser, origin, language, tag);
        await everyScreen(page, check, tag, screens);
        await context.close();
      }
    }
    if (wanted("keys")) {
      const {page, context} = await phonePage(browser, origin, "de-DE", "de");
      await keyboardWalk(page, check);
      await twoFingers(page, check);
      await context.close();
    }
    if (wanted("walk"))
      for (const [language, tag] of LANGUAGES) {
        const {page, context} = await phonePage(browser, origin, language, tag);
        if (tag === "de") await germanWalk(page, check);
        else await otherLanguage(page, check, tag);
        const stats = await page.evaluate(() => Module.lvA11yStats);
        console.log(`mirror (${tag}): ${stats.changes} changes, ` +
                    `${(stats.changeMs / Math.max(1, stats.changes)).toFixed(3)} ms each on average, ` +
                    `at most ${stats.maxChangeMs.toFixed(3)} ms; ${stats.checks} unchanged checks ` +
                    `${(stats.checkMs / Math.max(1, stats.checks)).toFixed(3)} ms each`);
        await context.close();
      }
    if (wanted("engines")) await otherEngines(origin, check);
  } finally {
    await done();
    await hidden;
  }
}

// axe-core's own script, as @axe-core/puppeteer puts it into a page.
const axeSource = () => {
  const require = createRequire(import.meta.url);
  return readFileSync(createRequire(require.resolve("@axe-core/puppeteer")).resolve("axe-core/axe.min.js"), "utf8");
};

// The keyboard walk and axe-core in the engines besides Chromium, each in a window on a
// virtual display of its own, one after the other.
async function otherEngines(origin, check) {
  const source = axeSource();
  for (const engine of ["firefox", "webkit"]) {
    const why = missing(engine);
    if (why) {
      console.log(`note: ${engine} left out of the accessibility walk: ${why}`);
      continue;
    }
    const x = await startXvfb();
    if (!x) {
      check(false, `[${engine}] a virtual display starts for the accessibility walk`);
      continue;
    }
    const profile = mkdtempSync(join(tmpdir(), `lumivara-a11y-${engine}-`));
    let tab;
    try {
      tab = await launchEngine(engine, {profile, display: x.display, width: 360, height: 640, scale: 2,
                                        lang: "de-DE"});
      await tab.goto(`${origin}/?a11y=de`);
      await engineWalk(tab, check, source);
    } catch (e) {
      check(false, `[${engine}] the accessibility walk ran to its end`, e.stack || String(e));
    } finally {
      if (tab) await tab.close();
      await x.stop();
      rmSync(profile, {recursive: true, force: true});
    }
  }
}

async function engineWalk(tab, check, source) {
  const e = tab.engine;
  const started = await tab.waitFor(() => window.Module && Module.lvFrames >= 1 &&
    document.querySelectorAll("#lumivara-a11y button").length >= 3, 60000);
  check(!!started, `[${e}] the start screen's mirror is there`, started ? "" : await tab.evaluate(() =>
    `frames ${window.Module && Module.lvFrames}, screen ${document.body.dataset.screen}, ` +
    `mirror ${[...document.querySelectorAll("#lumivara-a11y button")].map((b) => b.textContent).join("|")}`));
  if (!started) return;
  const audit = async (screen) => {
    const found = await tab.evaluate(async (src) => {
      if (!window.axe) (0, eval)(src);
      const r = await window.axe.run(document, {resultTypes: ["violations"]});
      return r.violations.filter((v) => v.id !== "region")
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join("; ")}`);
    }, source);
    check(found.length === 0, `[${e}] ${screen}: axe-core finds no violation but "region"`, found.join(" | "));
  };
  // [key, screen, the focused element's name in German and in English (null: the entry is
  // German only), its role as the mirror makes it]. WebKitGTK takes its language from the
  // system's locale, which a machine may lack: it walks in English then.
  const walk = [
    [null, "menu", "Lumivara", "Lumivara", "heading"],
    ["Tab", "menu", "Lumivara", "Lumivara", "heading"],
    ["Tab", "menu", "Einführung & Info", "Introduction & Info", "button"],
    ["Tab", "menu", "Ich will meditieren!", "I want to meditate!", "button"],
    ["Enter", "zwischentext", "Bevor es losgeht...", "Before you begin...", "heading"],
    ["Tab", "zwischentext", "Zurück", "Back", "button"],
    ["Tab", "zwischentext", "weiter", "continue", "button"],
    ["Enter", "meditation", "Einfach hier sein", "Simply being here", "heading"],
    ["Tab", "meditation", "Ich meditiere für", "I meditate for", "slider"],
    ["ArrowUp", "meditation", "Ich meditiere für", "I meditate for", "slider"],
    ["Escape", "menu", "Lumivara", "Lumivara", "heading"],
    ["Shift+Tab", "menu", "Optionen", "Options", "button"],
    ["Enter", "einstellungen", "Optionen", "Options", "heading"],
    ["Tab", "einstellungen", "Audio-Einleitung", null, "button"],
    ["Tab", "einstellungen", "Achtsamkeits-Gongs", "Interval gongs", "button"],
    ["Enter", "sound", "Achtsamkeits-Gongs", "Interval gongs", "heading"],
    ["Tab", "sound", "Gong 1", "Gong 1", "radio"],
    ["ArrowDown", "sound", "Gong 2", "Gong 2", "radio"],
    ["Escape", "einstellungen", "Optionen", "Options", "heading"],
  ];
  const german = await tab.evaluate(() => document.documentElement.lang) === "de";
  if (!german) console.log(`note: [${e}] walks in English, the language its system gives it`);
  let screen = "";
  for (const [key, want, de, en, role] of walk) {
    const name = german ? de : en;
    if (name === null) continue;
    if (key) {
      // The page's own key event, on the element with the page's focus.
      await tab.evaluate((k, shift) => {
        const target = document.activeElement || document.body;
        target.dispatchEvent(new KeyboardEvent("keydown", {key: k, shiftKey: shift, bubbles: true, cancelable: true}));
        target.dispatchEvent(new KeyboardEvent("keyup", {key: k, shiftKey: shift, bubbles: true, cancelable: true}));
      }, key === "Shift+Tab" ? "Tab" : key, key === "Shift+Tab");
    }
    const at = await tab.waitFor((w, n, r) => {
      const a = document.activeElement;
      if (!a || a.lvId === undefined || a.lvId !== Module.lvA11yFocus || document.body.dataset.screen !== w) return null;
      const named = (a.getAttribute("aria-label") || a.textContent) === n;
      const roled = (a.getAttribute("role") || {BUTTON: "button", H1: "heading", H2: "heading"}[a.tagName] ||
                     (a.type === "range" ? "slider" : a.type)) === r;
      return named && roled ? "yes" : null;
    }, 8000, want, name, role);
    const where = await tab.evaluate(() => {
      const a = document.activeElement;
      return `${document.body.dataset.screen}: ${a ? a.tagName + " " + (a.getAttribute("aria-label") || a.textContent) : "none"}`;
    });
    check(!!at, `[${e}] keyboard: after ${key || "the start"} the page's focus is on "${name}" (${want}), the app's focus`, where);
    if (want !== screen) {
      screen = want;
      await new Promise((r) => setTimeout(r, 900));  // the content built after the entry move
      if (["menu", "zwischentext", "meditation", "einstellungen", "sound"].includes(want)) await audit(want);
    }
  }
}

// The screens of the app's table, as its scenario runner prints it.
function screenTable(runner) {
  const r = spawnSync(runner, [], {input: "screens\n", encoding: "utf8"});
  return (r.stdout || "").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l).screen);
}

// How each screen is reached from the start screen: the elements activated on the way, by role
// and name in each language; "back" is the back key. A screen the table has and this list has
// not fails the check, so that a new screen is audited from the day it exists.
const say = (de, en = de, es = en) => ({de, en, es});
const button = (de, en, es) => ["button", say(de, en, es)];
const HELP = button("Einführung & Info", "Introduction & Info", "Introducción & Info");
const OPTIONS = button("Optionen", "Options", "Opciones");
const STATISTICS = button("Statistik", "Statistics", "Estadísticas");
const JOURNAL = button("Journal", "Journal", "Diario");
const MEDITATE = button("Ich will meditieren!", "I want to meditate!", "¡Quiero meditar!");
const ONWARD = button("weiter", "continue", "continuar");
const START = button("Starten", "Start", "Comenzar");
const INTRO_OFF = [OPTIONS, button("Audio-Einleitung"), ["checkbox", say("Gesprochene Einleitung")], "back", "back"];
const ROUTES = {
  menu: {steps: []},
  help: {steps: [HELP]},
  helpscreens: {steps: [HELP, button("Was ist Meditation?", "What is Meditation?", "¿Qué es la meditación?")]},
  autor: {steps: [HELP, button("Über den Autor", "About the Author", "Sobre el Autor")]},
  weitereapps: {steps: [HELP, button("Weitere Apps")], languages: ["de"]},
  multitext: {steps: [HELP, button("Meine Bücher")], languages: ["de"]},
  einstellungen: {steps: [OPTIONS]},
  einleitungen: {steps: [OPTIONS, button("Audio-Einleitung")], languages: ["de"]},
  sound: {steps: [OPTIONS, button("Achtsamkeits-Gongs", "Interval gongs", "Gongs intermedios")]},
  musik: {steps: [OPTIONS, button("Musik", "Music", "Música")]},
  archiv: {steps: [OPTIONS, button("Archiv", "Archive", "Archivo")]},
  statistik: {steps: [OPTIONS, STATISTICS]},
  bewerten: {steps: [OPTIONS, button("Diese App bewerten", "Rate this app", "Valorar esta aplicación")]},
  journal: {steps: [OPTIONS, STATISTICS, JOURNAL]},
  journalnachtrag: {steps: [OPTIONS, STATISTICS, JOURNAL, button("Nachtragen", "Add", "Añadir")]},
  journaleinstellungen: {steps: [OPTIONS, STATISTICS, JOURNAL, button("Einstellungen", "Settings", "Ajustes")]},
  zwischentext: {steps: [MEDITATE]},
  meditation: {steps: [MEDITATE, ONWARD]},
  // The spoken introduction is German only; with it switched off, Start leads to the session.
  einleitungstart: {steps: [MEDITATE, ONWARD, START], languages: ["de"]},
  meditationstart: {steps: [MEDITATE, ONWARD, START], de: [...INTRO_OFF, MEDITATE, ONWARD, START]},
};

const screenName = (page) => page.evaluate(() => document.body.dataset.screen || "");

// Waits until another screen than `was` (or the screen `name`) is shown with its own elements.
const settledOn = (page, {was, name}, timeout) =>
  page.waitForFunction((w, n) => {
    const s = document.body.dataset.screen;
    return (n ? s === n : s !== w) && Module.lvA11yStats.changes > window.lvMirrorAtScreen;
  }, {timeout}, was || "", name || "").then(() => true, () => false);

// Activates the element and waits for the next screen's elements. An activation the app could
// not take (the element of a screen still moving away, on a busy machine) is made again, as a
// user would, while the screen has not changed.
async function activateOn(page, role, name, limitMs = 15000) {
  const was = await screenName(page);
  const end = Date.now() + limitMs;
  while (Date.now() < end) {
    if (!await shows(page, role, name, Math.max(1000, end - Date.now())) || !await activate(page, role, name))
      return false;
    if (await settledOn(page, {was}, 4000)) return true;
    if (await screenName(page) !== was) return settledOn(page, {was}, Math.max(1000, end - Date.now()));
  }
  return false;
}

// Back to the start screen by the back key (Escape on the page's focus).
async function toTheStart(page) {
  for (let i = 0; i < 6 && await screenName(page) !== "menu"; i++) {
    const was = await screenName(page);
    await page.keyboard.press("Escape");
    await settledOn(page, {was}, 15000);
  }
  return await screenName(page) === "menu";
}

async function everyScreen(page, check, tag, screens) {
  await page.bringToFront();
  await shows(page, "button", null);
  for (const name of screens) {
    const route = ROUTES[name];
    check(!!route, `${tag} ${name}: the accessibility audit knows how to reach the screen`);
    if (!route || (route.languages && !route.languages.includes(tag))) continue;
    if (!await toTheStart(page)) {
      check(false, `${tag} ${name}: back on the start screen before it`, await screenName(page));
      continue;
    }
    let reached = true;
    for (const step of route[tag] || route.steps) {
      // Each step that leads on is awaited to its next screen (a busy machine may take its
      // time), so that no step acts on the screen before.
      const was = await screenName(page);
      if (step === "back") {
        await page.keyboard.press("Escape");
        await settledOn(page, {was}, 15000);
        continue;
      }
      const [role, names] = step;
      const done = role === "checkbox"
        ? await shows(page, role, names[tag], 15000) && await activate(page, role, names[tag])
        : await activateOn(page, role, names[tag]);
      if (!done) {
        reached = false;
        check(false, `${tag} ${name}: "${names[tag]}" (${role}) on the way leads on`, await screenName(page));
        break;
      }
      await sleep(250);
    }
    if (!reached) continue;
    const there = await page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: 15000}, name)
      .then(() => true, () => false);
    check(there, `${tag} ${name}: reached through the accessibility tree`, await screenName(page));
    if (!there) continue;
    // Past the entry move and the content built after it, and the pictures' fade-in.
    await sleep(900);
    const results = await new AxePuppeteer(page).analyze();
    const violations = results.violations.filter((v) => v.id !== "region");
    check(violations.length === 0, `${tag} ${name}: axe-core finds no violation but "region"`,
          violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join("; ")}`).join(" | "));
    const small = await page.evaluate(() => {
      const controls = [...document.querySelectorAll("#lumivara-a11y button, #lumivara-a11y input, #lumivara-a11y [role=radio]")]
        .map((e) => ({name: e.getAttribute("aria-label") || e.textContent, r: e.getBoundingClientRect()}))
        .filter((c) => c.r.bottom > 0 && c.r.top < innerHeight);
      const meets = (a, b) => Math.abs(a - b) < 0.5;
      return controls.filter((c) => {
        const across = controls.some((o) => o !== c && o.r.top < c.r.bottom && c.r.top < o.r.bottom &&
                                     (meets(c.r.right, o.r.left) || meets(o.r.right, c.r.left)));
        const along = controls.some((o) => o !== c && o.r.left < c.r.right && c.r.left < o.r.right &&
                                    (meets(c.r.bottom, o.r.top) || meets(o.r.bottom, c.r.top)));
        return (c.r.width < 44 && !across) || (c.r.height < 44 && !along);
      }).map((c) => `${c.name} ${c.r.width.toFixed(1)}x${c.r.height.toFixed(1)}`);
    });
    check(small.length === 0, `${tag} ${name}: every control's element is 44 x 44 CSS pixels or meets its neighbour`,
          small.join(", "));
  }
  await toTheStart(page);
}

// The page's focus: named as the user hears it, and whether it is the element of the app's
// focused node.
async function pageFocus(page) {
  const handle = await page.evaluateHandle(() => document.activeElement);
  const node = await page.accessibility.snapshot({root: handle, interestingOnly: false}).catch(() => null);
  const mirrored = await page.evaluate((e) => !!e && e.lvId !== undefined && e.lvId === Module.lvA11yFocus, handle);
  await handle.dispose();
  return {name: node ? node.name || "" : "", role: node ? node.role : "", mirrored};
}

// The keyboard alone through the main tasks, in German: each key as the page receives it, then
// where the page's focus is.
async function keyboardWalk(page, check) {
  await page.bringToFront();
  await shows(page, "button", "Ich will meditieren!");
  // [key, screen, the focused element's name, its role]
  const walk = [
    [null, "menu", "Lumivara", "heading"],  // on the heading from the start
    ["Tab", "menu", "Lumivara", "heading"],  // the first key shows the ring only
    ["Tab", "menu", "Einführung & Info", "button"],
    ["Tab", "menu", "Ich will meditieren!", "button"],
    ["Enter", "zwischentext", "Bevor es losgeht...", "heading"],
    ["Tab", "zwischentext", "Zurück", "button"],
    ["Tab", "zwischentext", "weiter", "button"],
    [" ", "meditation", "Einfach hier sein", "heading"],  // the lesson's title
    ["Tab", "meditation", "Ich meditiere für", "slider"],
    ["ArrowUp", "meditation", "Ich meditiere für", "slider"],
    ["Tab", "meditation", "Achtsamkeits-Gongs", "slider"],
    ["Tab", "meditation", "Starten", "button"],
    ["Shift+Tab", "meditation", "Achtsamkeits-Gongs", "slider"],
    ["Escape", "menu", "Lumivara", "heading"],
    ["Shift+Tab", "menu", "Optionen", "button"],
    ["Enter", "einstellungen", "Optionen", "heading"],
    ["Tab", "einstellungen", "Audio-Einleitung", "button"],
    ["Tab", "einstellungen", "Achtsamkeits-Gongs", "button"],
    ["Enter", "sound", "Achtsamkeits-Gongs", "heading"],
    ["Tab", "sound", "Gong 1", "radio"],
    ["ArrowDown", "sound", "Gong 2", "radio"],
    ["ArrowDown", "sound", "Gong 3", "radio"],
    ["ArrowUp", "sound", "Gong 2", "radio"],
    ["Tab", "sound", "Zurück", "button"],
    ["Enter", "einstellungen", "Optionen", "heading"],
    ["Escape", "menu", "Lumivara", "heading"],
    // To the add-session screen, each row changed where the focus is, and the session added.
    ["Shift+Tab", "menu", "Optionen", "button"],
    ["Enter", "einstellungen", "Optionen", "heading"],
    ["Tab", "einstellungen", "Audio-Einleitung", "button"],
    ["Tab", "einstellungen", "Achtsamkeits-Gongs", "button"],
    ["Tab", "einstellungen", "Musik", "button"],
    ["Tab", "einstellungen", "Archiv", "button"],
    ["Tab", "einstellungen", "Statistik", "button"],
    ["Enter", "statistik", "Statistik", "heading"],
    ["Tab", "statistik", "Journal", "button"],
    ["Enter", "journal", "Journal", "heading"],
    ["Shift+Tab", "journal", "Zurück", "button"],
    ["Shift+Tab", "journal", "Einstellungen", "button"],
    ["Shift+Tab", "journal", "Nachtragen", "button"],
    ["Enter", "journalnachtrag", "Sitzung nachtragen", "heading"],
    ["Tab", "journalnachtrag", "Datum", "slider"],
    ["ArrowDown", "journalnachtrag", "Datum", "slider"],
    ["Tab", "journalnachtrag", "Uhrzeit", "slider"],
    ["ArrowUp", "journalnachtrag", "Uhrzeit", "slider"],
    ["Tab", "journalnachtrag", "Dauer", "slider"],
    ["ArrowUp", "journalnachtrag", "Dauer", "slider"],
    ["Tab", "journalnachtrag", "Auch zur Gesamtzeit zählen", "checkbox"],
    [" ", "journalnachtrag", "Auch zur Gesamtzeit zählen", "checkbox"],
    ["Tab", "journalnachtrag", "Hinzufügen", "button"],
    ["Enter", "journal", "Journal", "heading"],
  ];
  for (const [key, screen, name, role] of walk) {
    if (key === "Shift+Tab") {
      await page.keyboard.down("Shift");
      await page.keyboard.press("Tab");
      await page.keyboard.up("Shift");
    } else if (key) {
      await page.keyboard.press(key);
    }
    const end = Date.now() + 6000;
    let at = await pageFocus(page);
    const there = async () => at.mirrored && at.name === name && at.role === role && await screenName(page) === screen;
    while (Date.now() < end && !await there()) {
      await sleep(100);
      at = await pageFocus(page);
    }
    check(await there(), `keyboard: after ${key || "the start"} the page's focus is on "${name}" (${role}, ${screen}), the app's focus`,
          `${await screenName(page)}: "${at.name}" (${at.role})${at.mirrored ? "" : ", not the element of the app's focus"}`);
  }
  const added = await page.evaluate(() => ({
    said: document.getElementById("lumivara-live").textContent,
    rows: [...document.querySelectorAll("#lumivara-a11y button")].filter((b) => b.textContent.includes("(nachgetragen)")).length,
  }));
  check(added.said === "Die Sitzung steht im Journal." && added.rows === 1,
        "keyboard: the session added by keys alone is in the journal, and said", JSON.stringify(added));

}

// Touches as the page's touch events: one finger is the app's (its listener takes the
// touchstart, so the browser neither scrolls nor zooms), a second finger is the browser's (the
// event is left as it is, so that it may zoom), and the app lets go of the first finger's touch
// unused. The events are made in the page: a driver's touches reach it uncancelable.
async function twoFingers(page, check) {
  await toTheStart(page);
  await shows(page, "button", "Optionen");
  const result = await page.evaluate(async () => {
    const canvas = Module.canvas;
    const entry = [...document.querySelectorAll("#lumivara-a11y button")].find((b) => b.textContent === "Optionen");
    const r = entry.getBoundingClientRect();
    const at = (id, x, y) => new Touch({identifier: id, target: canvas, clientX: x, clientY: y});
    const one = at(1, r.left + 40, r.top + r.height / 2), two = at(2, r.left + 200, r.top - 150);
    const send = (type, touches, changed) => {
      const e = new TouchEvent(type, {touches, targetTouches: touches, changedTouches: changed,
                                      bubbles: true, cancelable: true});
      canvas.dispatchEvent(e);
      return e.defaultPrevented;
    };
    const wait = (ms) => new Promise((r) => setTimeout(r, ms));
    const firstTaken = send("touchstart", [one], [one]);
    await wait(100);
    const secondTaken = send("touchstart", [one, two], [two]);
    await wait(100);
    send("touchend", [one], [two]);
    send("touchend", [], [one]);
    await wait(600);
    const afterPinch = document.body.dataset.screen;
    // The same finger alone is a tap on the entry.
    send("touchstart", [one], [one]);
    await wait(100);
    send("touchend", [], [one]);
    await wait(600);
    return {firstTaken, secondTaken, afterPinch, afterTap: document.body.dataset.screen};
  });
  check(result.firstTaken, "one finger's touch is the app's (its touchstart is taken)");
  check(!result.secondTaken, "a second finger's touch is left to the browser, for zoom");
  check(result.afterPinch === "menu", "the first finger of a two-finger touch acts on nothing", result.afterPinch);
  check(result.afterTap === "einstellungen", "one finger alone taps the entry", result.afterTap);
}

// A 1-minute session with 2 gongs while the page is hidden (another tab in front): each gong's
// announcement against the moment the gong is heard, both on the audio clock.
async function hiddenSession(browser, origin, check) {
  const {page, context} = await phonePage(browser, origin, "en-US", "en");
  try {
    await page.bringToFront();
    await shows(page, "button", "I want to meditate!");
    await activateOn(page, "button", "I want to meditate!");
    await activateOn(page, "button", "continue");
    await shows(page, "slider", "I meditate for");
    await page.evaluate(() => {
      for (const [name, value] of [["I meditate for", 1], ["Interval gongs", 2]]) {
        const input = document.querySelector(`#lumivara-a11y input[aria-label="${name}"]`);
        input.value = value;
        input.dispatchEvent(new Event("input", {bubbles: true}));
      }
    });
    await page.waitForFunction(() => document.querySelector('#lumivara-a11y input[aria-label="Interval gongs"]').value === "2",
                               {timeout: 5000}).catch(() => {});
    // Whether the page was hidden when the live region spoke.
    await page.evaluate(() => {
      window.lvSaidHidden = [];
      new MutationObserver(() => window.lvSaidHidden.push([document.getElementById("lumivara-live").textContent, document.hidden]))
        .observe(document.getElementById("lumivara-live"), {childList: true, subtree: true, characterData: true});
    });
    await activate(page, "button", "Start");
    await page.waitForFunction(() => Module.lvAudio && Module.lvAudio.ctx, {timeout: 10000}).catch(() => {});
    check(await installOracle(page), "hidden session: the audio oracle is inserted before the destination");
    await page.waitForFunction(() => document.body.dataset.screen === "meditationstart", {timeout: 10000}).catch(() => {});
    const other = await context.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    await page.waitForFunction(() => document.body.dataset.screen === "menu", {timeout: 90000, polling: 1000})
      .catch(() => {});
    await sleep(1500);
    const heard = await readOracle(page);
    const whenHidden = new Map(await page.evaluate(() => window.lvSaidHidden));
    await page.bringToFront();
    // Real times in ms: the onsets as the audio thread rendered them, the lines as the page added them.
    const onsets = heard.onsets.map((o) => o.p);
    const t0 = onsets.length ? onsets[0] : 0;
    const list = onsets.map((t) => ((t - t0) / 1000).toFixed(2)).join(", ");
    check(hidden === "hidden", "hidden session: the page is hidden while the session runs", hidden);
    const nearest = (t) => onsets.reduce((best, x) => (Math.abs(x - t) < Math.abs(best - t) ? x : best), Infinity);
    for (const text of ["Gong 1 of 2", "Gong 2 of 2", "The meditation has ended."]) {
      const s = heard.said.find(([, line]) => line.startsWith(text));
      const gap = s ? Math.abs(s[0] - nearest(s[0])) / 1000 : Infinity;
      const wasHidden = s ? whenHidden.get(s[1]) === true : false;
      check(!!s && wasHidden && gap <= 1, `hidden session: "${text}" is announced within 1 s of its gong, hidden`,
            s ? `said at ${((s[0] - t0) / 1000).toFixed(2)} s${wasHidden ? " (hidden)" : ""}, heard ${list} s`
              : JSON.stringify(heard.said));
    }
    const last = heard.said.length ? heard.said[heard.said.length - 1][1] : "";
    const region = await page.evaluate(() => [...document.getElementById("lumivara-live").children].map((p) => p.textContent));
    check(region.length === 1 && region[0] === last, "the live region holds only the newest announcement",
          JSON.stringify(region));
  } finally {
    await context.close();
  }
}

async function snapshot(page) {
  return flatten(await page.accessibility.snapshot({interestingOnly: true}));
}

// Waits until the mirror shows an element of that role and name (null: any name; a RegExp:
// a name it matches).
async function shows(page, role, name, limitMs = 8000) {
  const end = Date.now() + limitMs;
  const named = (n) => name === null ? n.length > 0 : name instanceof RegExp ? name.test(n) : n === name;
  while (Date.now() < end) {
    const nodes = await snapshot(page);
    if (nodes.some(([r, n]) => r === role && named(n))) return nodes;
    await sleep(150);
  }
  return null;
}

// Activates the element of that role and name as a screen reader does: its click.
async function activate(page, role, name) {
  const handle = await page.$(`aria/${name}[role="${role}"]`);
  if (!handle) return false;
  await handle.evaluate((e) => e.click());
  await handle.dispose();
  return true;
}

// Waits for the screen, then past its entry move and the content it builds after it.
async function reaches(page, name) {
  const ok = await settledOn(page, {name}, 15000);
  await sleep(300);
  return ok;
}

// Each screen: how it is reached from the one before, and the controls it must list.
async function germanWalk(page, check) {
  const lang = await page.waitForFunction(() => document.documentElement.lang === "de", {timeout: 8000})
    .then(() => true, () => false);
  check(lang, "<html lang> follows the app's language (de)",
        await page.evaluate(() => document.documentElement.lang));
  const screens = [
    {name: "menu", via: null,
     wants: [["heading", "Lumivara"], ["button", "Einführung & Info"], ["button", "Ich will meditieren!"],
             ["button", "Optionen"], ["image", "Ein Mensch sitzt in der Abenddämmerung still am Ufer eines Sees"]]},
    {name: "help", via: ["button", "Einführung & Info"],
     wants: [["heading", "Einführung & Info"], ["button", "Zurück"], ["button", "Was ist Meditation?"],
             ["button", "Weitere Apps"], ["button", "Meine Bücher"]]},
    {name: "helpscreens", via: ["button", "Wie lange? Wie oft?"],
     wants: [["heading", "Wie lange? Wie oft?"], ["button", "Zurück"]], text: true, back: true},
    {name: "autor", via: ["button", "Über den Autor"],
     wants: [["image", "Bild des Autors"], ["link", "example.org"], ["link", "example.com"]],
     text: true, back: true},
    {name: "weitereapps", via: ["button", "Weitere Apps"],
     wants: [["heading", "Weitere Apps"], ["button", "Schlafinsel Abendruh"]], back: true},
    {name: "multitext", via: ["button", "Meine Bücher"],
     wants: [["heading", "Meine Bücher"], ["image", "Buchumschlag: Stille im Alltag"],
             ["button", "Im Online-Shop ansehen"]], back: true},
    {name: "menu", via: ["button", "Zurück"], wants: [["button", "Optionen"]]},
    {name: "einstellungen", via: ["button", "Optionen"],
     wants: [["heading", "Optionen"], ["button", "Audio-Einleitung"], ["button", "Statistik"],
             ["button", "Diese App bewerten"]]},
    {name: "einleitungen", via: ["button", "Audio-Einleitung"],
     wants: [["heading", "Audio-Einleitung"], ["image", "Kopfhörer"], ["checkbox", null]], back: true},
    {name: "sound", via: ["button", "Achtsamkeits-Gongs"],
     wants: [["radio", "Gong 1"], ["radio", "Gong 8"]], group: "Achtsamkeits-Gongs", back: true},
    {name: "musik", via: ["button", "Musik"],
     wants: [["heading", "Musik"], ["checkbox", null]], back: true},
    {name: "statistik", via: ["button", "Statistik"],
     wants: [["heading", "Statistik"], ["image", "Ein Abakus"]], text: true, back: true},
    {name: "bewerten", via: ["button", "Diese App bewerten"],
     wants: [["heading", "Diese App bewerten"], ["button", "Bewerten"]], back: true},
    {name: "menu", via: ["button", "Zurück"], wants: [["button", "Ich will meditieren!"]]},
    {name: "zwischentext", via: ["button", "Ich will meditieren!"],
     wants: [["button", "weiter"], ["heading", "Bevor es losgeht..."]], text: true},
    {name: "meditation", via: ["button", "weiter"],
     wants: [["button", "zurück"], ["button", "Archiv"], ["slider", "Ich meditiere für"],
             ["slider", "Achtsamkeits-Gongs"], ["button", "Starten"]], text: true},
    {name: "einleitungstart", via: ["button", "Starten"],
     wants: [["slider", "Helligkeit"], ["button", "Abbrechen"], ["image", "Eine Frau mit geschlossenen Augen"]]},
  ];
  let nodes = await shows(page, "button", "Ich will meditieren!");
  for (const s of screens) {
    if (s.via) {
      const done = await activate(page, s.via[0], s.via[1]);
      check(done && await reaches(page, s.name), `activating "${s.via[1]}" through the accessibility tree leads to ${s.name}`,
            await screenName(page));
      nodes = await shows(page, s.wants[0][0], s.wants[0][1]) || await snapshot(page);
    }
    await sleep(400);
    nodes = await snapshot(page);
    const missing = s.wants.filter(([role, name]) =>
      !nodes.some(([r, n]) => r === role && (name === null ? n.length > 0 : n === name)));
    check(missing.length === 0, `${s.name}: the snapshot lists its controls with roles and German labels`,
          missing.map((m) => m.join(" ")).join(", "));
    const unnamed = nodes.filter(([r, n]) =>
      ["button", "link", "checkbox", "radio", "slider", "image", "heading"].includes(r) && !n);
    check(unnamed.length === 0, `${s.name}: no control without a name`,
          unnamed.map(([r]) => r).join(", "));
    if (s.group) {
      const group = await page.$(`aria/${s.group}[role="radiogroup"]`);
      check(!!group, `${s.name}: the choices form a radio group named "${s.group}"`);
      if (group) await group.dispose();
    }
    if (s.text) {
      const texts = nodes.filter(([r, n]) => (r === "StaticText" || r === "text" || r === "paragraph") &&
                                            n.length > 40);
      check(texts.length > 0, `${s.name}: its text is there to be read`);
    }
    if (s.back) {
      await activate(page, "button", "Zurück");
      await sleep(300);
    }
  }
  // The introduction announces itself; cancelling it goes back to the start screen.
  const said = () => page.evaluate(() => [...document.querySelectorAll("#lumivara-live p")].map((p) => p.textContent));
  const live = await page.evaluate(() => {
    const l = document.getElementById("lumivara-live");
    return l ? l.getAttribute("aria-live") : null;
  });
  check(live === "polite", "one polite live region");
  check((await said()).includes("Die gesprochene Einleitung beginnt"), "the introduction's start is announced",
        JSON.stringify(await said()));
  check(await activate(page, "button", "Abbrechen") && await reaches(page, "menu"),
        "cancelling the introduction through the accessibility tree", await screenName(page));

  // The introduction off, one minute, then "Starten": the session's start and end are announced.
  await sleep(400);
  await activate(page, "button", "Optionen");
  await reaches(page, "einstellungen");
  await shows(page, "button", "Audio-Einleitung");
  await activate(page, "button", "Audio-Einleitung");
  await reaches(page, "einleitungen");
  await shows(page, "checkbox", null);
  const box = await page.$("#lumivara-a11y input[type=checkbox]");
  const wasOn = box && await box.evaluate((e) => e.checked);
  if (box) await box.evaluate((e) => e.click());
  const off = box && await page.waitForFunction(() => !document.querySelector("#lumivara-a11y input[type=checkbox]").checked,
                                                 {timeout: 5000}).then(() => true, () => false);
  check(wasOn && off, "the introduction switch turns off through its checkbox");
  await activate(page, "button", "Zurück");
  await reaches(page, "einstellungen");
  await shows(page, "button", "Zurück");
  await activate(page, "button", "Zurück");
  await reaches(page, "menu");
  await shows(page, "button", "Ich will meditieren!");
  await activate(page, "button", "Ich will meditieren!");
  await reaches(page, "zwischentext");
  await shows(page, "button", "weiter");
  await activate(page, "button", "weiter");
  await reaches(page, "meditation");
  await shows(page, "slider", "Ich meditiere für");
  // A screen reader's swipe on the range input sets its value.
  const set = await page.evaluate(() => {
    const input = document.querySelector('#lumivara-a11y input[aria-label="Ich meditiere für"]');
    if (!input) return null;
    input.value = 1;
    input.dispatchEvent(new Event("input", {bubbles: true}));
    return input.getAttribute("aria-valuetext");
  });
  const oneMinute = await page.waitForFunction(
    () => (document.querySelector('#lumivara-a11y input[aria-label="Ich meditiere für"]') || {}).getAttribute?.("aria-valuetext") === "1 Min.",
    {timeout: 5000}).then(() => true, () => false);
  check(set !== null && oneMinute, "the duration's range input sets the stepper and reads its value");
  check(await activate(page, "button", "Starten") && await reaches(page, "meditationstart"),
        "activating \"Starten\" through the accessibility tree starts a session", await screenName(page));
  const begun = await page.waitForFunction(
    () => [...document.querySelectorAll("#lumivara-live p")].some((p) => p.textContent === "Die Meditation beginnt: 1 Minute"),
    {timeout: 8000}).then(() => true, () => false);
  check(begun, "the live region announces the session's start", JSON.stringify(await said()));
  const ring = await shows(page, "image", /^0 von 1 Minute vergangen, noch \d+ Sekunden$/);
  check(!!ring, "the ring says the session's progress: the time gone and the time to come");
  const ended = await page.waitForFunction(
    () => [...document.querySelectorAll("#lumivara-live p")].some((p) => p.textContent.startsWith("Die Meditation ist zu Ende. 1 Minute dazu, insgesamt 1 Minute")),
    {timeout: 90000, polling: 500}).then(() => true, () => false);
  check(ended, "the live region announces the session's end with the minutes added and the total",
        JSON.stringify(await said()));
  check(await reaches(page, "menu"), "the session ends on the start screen", await screenName(page));
}

async function otherLanguage(page, check, tag) {
  const lang = await page.waitForFunction((t) => document.documentElement.lang === t, {timeout: 8000}, tag)
    .then(() => true, () => false);
  check(lang, `<html lang> follows the app's language (${tag})`,
        await page.evaluate(() => document.documentElement.lang));
  const words = {
    en: {meditate: "I want to meditate!", start: "Start", back: "back", options: "Options"},
    es: {meditate: "¡Quiero meditar!", start: "Comenzar", back: "atrás", options: "Opciones"},
  }[tag];
  check(!!await shows(page, "button", words.meditate), `${tag}: the start screen's labels are in the page's language`);
  await activateOn(page, "button", words.meditate);
  const onward = tag === "en" ? "continue" : "continuar";
  await activateOn(page, "button", onward);
  const lesson = await reaches(page, "meditation") && await shows(page, "button", words.start);
  check(!!lesson && lesson.some(([r, n]) => r === "button" && n === words.back),
        `${tag}: the lesson's image button and back button are named in the page's language`);
}
