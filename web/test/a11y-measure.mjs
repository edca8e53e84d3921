// Benchmark pieces for the semantics mirror, called by measure.mjs: what the mirror costs as
// the screens change, at the machine's speed and on a phone-speed CPU (4x slower), and Lighthouse's accessibility audit of
// the start screen and the lesson (when npm's lighthouse is installed in web/test).
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function activate(page, name) {
  const handle = await page.$(`aria/${name}[role="button"]`);
  if (!handle) return false;
  await handle.evaluate((e) => e.click());
  await handle.dispose();
  await sleep(1200);
  return true;
}

// The mirror's own timing, kept by the page: per change of the tree (mostly a new screen's
// elements), and per frame whose tree did not change; on a CPU slowed down as given.
export async function measureMirror(browser, origin, cpuSlowdown = 4) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
               "Chrome/120.0 Mobile Safari/537.36",
  });
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, "languages", {get: () => ["de-DE"]});
  });
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", {rate: cpuSlowdown});
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000});
  await sleep(2000);
  const walk = ["Einführung & Info", "Wie meditiere ich?", "Zurück", "Meine Bücher", "Zurück", "Zurück",
                "Optionen", "Achtsamkeits-Gongs", "Zurück", "Zurück", "Ich will meditieren!", "weiter",
                "Starten"];
  for (const name of walk) await activate(page, name);
  await sleep(3000);
  const s = await page.evaluate(() => Module.lvA11yStats);
  await page.close();
  return {
    cpuSlowdown,
    changes: s.changes,
    msPerChangeAverage: +(s.changeMs / Math.max(1, s.changes)).toFixed(3),
    msPerChangeMax: +s.maxChangeMs.toFixed(3),
    pageScriptMsPerChange: +(s.jsMs / Math.max(1, s.changes)).toFixed(3),
    unchangedFrames: s.checks - s.changes,
    msPerUnchangedFrame: +(s.checkMs / Math.max(1, s.checks)).toFixed(3),
  };
}

// Lighthouse's accessibility category on two screens: the score, how many audits applied,
// and the ones that failed.
export async function lighthouseAccessibility(browser, origin) {
  let snapshot;
  try {
    ({snapshot} = await import("lighthouse"));
  } catch {
    return {skipped: "npm's lighthouse is not installed in web/test (npm ci there)"};
  }
  const page = await browser.newPage();
  await page.setViewport({width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, "languages", {get: () => ["de-DE"]});
  });
  const out = {};
  for (const [screen, steps] of [["menu", []], ["meditation", ["Ich will meditieren!", "weiter"]]]) {
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 60000});
    await sleep(1500);
    for (const s of steps) await activate(page, s);
    const result = await snapshot(page, {config: {extends: "lighthouse:default",
                                                  settings: {onlyCategories: ["accessibility"]}}});
    const lhr = result.lhr;
    const refs = lhr.categories.accessibility.auditRefs.filter((r) => r.weight > 0);
    const audits = refs.map((r) => lhr.audits[r.id]);
    const applicable = audits.filter((a) => a.scoreDisplayMode === "binary" || a.scoreDisplayMode === "numeric");
    out[screen] = {
      score: lhr.categories.accessibility.score,
      applicableAudits: applicable.length,
      failing: applicable.filter((a) => a.score !== 1).map((a) => a.id),
    };
  }
  await page.close();
  return out;
}
