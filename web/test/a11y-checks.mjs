// The app as a screen reader finds it in the browser: on a phone-sized touch viewport at twice
// the pixel density, with the browser's background throttling left as a phone has it. For every
// screen the accessibility snapshot lists its controls with their roles and their labels in the
// page's language, and <html lang> follows the app's language; the screens are reached by
// activating the mirror's elements (as a screen reader's double tap does), never by a tap on
// the canvas; "Starten" so activated starts a session, and the live region announces the
// session's start and end.
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {asAPhone} from "./phone.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Flattens puppeteer's accessibility snapshot into [role, name] pairs.
function flatten(node, out = []) {
  if (!node) return out;
  out.push([node.role, node.name || "", node]);
  for (const c of node.children || []) flatten(c, out);
  return out;
}

export async function a11yChecks({puppeteer, chromium, origin, check}) {
  const profile = mkdtempSync(join(tmpdir(), "lumivara-a11y-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    // A phone keeps throttling the background; only the test's own needs are added.
    ...asAPhone,
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--autoplay-policy=no-user-gesture-required", "--no-first-run"],
  });
  try {
    for (const [language, tag] of [["de-DE", "de"], ["en-US", "en"], ["es-ES", "es"]]) {
      const page = await browser.newPage();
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
      if (tag === "de") await germanWalk(page, check);
      else await otherLanguage(page, check, tag);
      const stats = await page.evaluate(() => Module.lvA11yStats);
      console.log(`mirror (${tag}): ${stats.changes} changes, ` +
                  `${(stats.changeMs / Math.max(1, stats.changes)).toFixed(3)} ms each on average, ` +
                  `at most ${stats.maxChangeMs.toFixed(3)} ms; ${stats.checks} unchanged checks ` +
                  `${(stats.checkMs / Math.max(1, stats.checks)).toFixed(3)} ms each`);
      await page.close();
    }
  } finally {
    await browser.close().catch(() => {});
    rmSync(profile, {recursive: true, force: true});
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

const screenName = (page) => page.evaluate(() => document.body.dataset.screen || "");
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
