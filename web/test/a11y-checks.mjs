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
// - A 1-minute session with 2 gongs in a hidden page: each gong is announced within 1 s of
//   the moment it is heard (an onset recorder on the audio clock), and the end too.
import {spawnSync} from "node:child_process";
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {AxePuppeteer} from "@axe-core/puppeteer";

import {installTap, onsets} from "./audio-checks.mjs";
import {asAPhone} from "./phone.mjs";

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

// `only` runs one part: "screens", "keys", "hidden" or "walk" (all when empty).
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
  } finally {
    await done();
    await hidden;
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

// Back to the start screen by the back key (Escape on the page's focus).
async function toTheStart(page) {
  for (let i = 0; i < 6 && await screenName(page) !== "menu"; i++) {
    const was = await screenName(page);
    await page.keyboard.press("Escape");
    await page.waitForFunction((w) => document.body.dataset.screen !== w, {timeout: 15000}, was).catch(() => {});
    await sleep(300);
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
      let leads = true;
      if (step === "back") {
        await page.keyboard.press("Escape");
      } else {
        const [role, names] = step;
        leads = role !== "checkbox";
        if (!await shows(page, role, names[tag], 15000) || !await activate(page, role, names[tag])) {
          reached = false;
          check(false, `${tag} ${name}: "${names[tag]}" (${role}) on the way is there to activate`, was);
          break;
        }
      }
      if (leads)
        await page.waitForFunction((w) => document.body.dataset.screen !== w, {timeout: 15000}, was).catch(() => {});
      await sleep(leads ? 400 : 250);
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
    await activate(page, "button", "I want to meditate!");
    await shows(page, "button", "continue");
    await activate(page, "button", "continue");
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
    // What the live region says, when, on the audio clock.
    await page.evaluate(() => {
      window.lvSaid = [];
      new MutationObserver(() => {
        const ctx = Module.lvAudio && Module.lvAudio.ctx;
        window.lvSaid.push({text: document.getElementById("lumivara-live").textContent,
                            t: ctx ? ctx.currentTime : NaN, hidden: document.hidden});
      }).observe(document.getElementById("lumivara-live"), {childList: true, subtree: true, characterData: true});
    });
    await activate(page, "button", "Start");
    await page.waitForFunction(() => Module.lvAudio && Module.lvAudio.ctx, {timeout: 10000}).catch(() => {});
    const tapped = await installTap(page);
    check(tapped, "hidden session: an onset recorder is inserted before the destination");
    await page.waitForFunction(() => document.body.dataset.screen === "meditationstart", {timeout: 10000}).catch(() => {});
    const other = await context.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    await page.waitForFunction(() => document.body.dataset.screen === "menu", {timeout: 90000, polling: 1000})
      .catch(() => {});
    await sleep(1500);
    const said = await page.evaluate(() => window.lvSaid);
    const heard = await onsets(page);
    await page.bringToFront();
    const list = heard.map((t) => t.toFixed(2)).join(", ");
    check(hidden === "hidden", "hidden session: the page is hidden while the session runs", hidden);
    const nearest = (t) => heard.reduce((best, x) => (Math.abs(x - t) < Math.abs(best - t) ? x : best), Infinity);
    for (const text of ["Gong 1 of 2", "Gong 2 of 2", "The meditation has ended."]) {
      const s = said.find((x) => x.text.startsWith(text));
      const gap = s ? Math.abs(s.t - nearest(s.t)) : Infinity;
      check(!!s && s.hidden && gap <= 1, `hidden session: "${text}" is announced within 1 s of its gong, hidden`,
            s ? `said at ${s.t.toFixed(2)} s${s.hidden ? " (hidden)" : ""}, heard ${list} s (audio clock)` : JSON.stringify(said));
    }
    const last = said.length ? said[said.length - 1].text : "";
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
  const ok = await page.waitForFunction((n) => document.body.dataset.screen === n, {timeout: 8000}, name)
    .then(() => true, () => false);
  await sleep(500);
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
  await activate(page, "button", words.meditate);
  await reaches(page, "zwischentext");
  const onward = tag === "en" ? "continue" : "continuar";
  await shows(page, "button", onward);
  await activate(page, "button", onward);
  const lesson = await reaches(page, "meditation") && await shows(page, "button", words.start);
  check(!!lesson && lesson.some(([r, n]) => r === "button" && n === words.back),
        `${tag}: the lesson's image button and back button are named in the page's language`);
}
