// The phone walk in every engine at once, and Chromium's stalls of the audio clock beside
// them, each in a browser of its own: a PulseAudio null sink of the test's own carries their
// sound in real time, and each windowed engine (Firefox, WebKit) has a virtual display of its
// own. They run side by side (a session draws a few frames a second), and before the other
// browser checks, whose load would starve their sound on a small machine; what they measure is
// stamped in real time on each page's audio thread.
//
// As a module: runEngines({origin, work, check, engines}) -> figures per engine.
// By itself: node engine-runs.mjs --site DIR [--engines chromium,firefox,webkit,stalls]
import {mkdirSync, mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

import {chromiumStalls, phoneWalk} from "./engine-walks.mjs";
import {launchEngine, missing} from "./engines.mjs";
import {startPulse} from "./pulse.mjs";
import {startXvfb} from "./xvfb.mjs";

export const runs = ["chromium", "firefox", "webkit", "stalls"];

/** @param {unknown} e */
const callLost = (e) => e instanceof Error && /timed out.*protocolTimeout/.test(e.message);

// Runs the named runs (default: all) against the app at origin; a run whose engine is not
// installed is reported and left out.
export async function runEngines({origin, work, check, engines = runs, pulse = null}) {
  const own = pulse ? null : await startPulse(join(work, "pulse"));
  const sound = pulse || own;
  if (!sound) console.log("note: no PulseAudio server; the browsers play to no sound card");
  const figures = {};
  const displays = [];
  try {
    await Promise.all(engines.map(async (name) => {
      const engine = name === "stalls" ? "chromium" : name;
      const why = missing(engine);
      if (why) {
        console.log(`note: ${name} left out: ${why}`);
        return;
      }
      let display;
      if (engine !== "chromium") {
        const x = await startXvfb();
        if (!x) {
          check(false, `[${name}] a virtual display starts`);
          return;
        }
        displays.push(x);
        display = x.display;
      }
      // Firefox's remote agent now and then leaves one call unanswered for minutes while the
      // page goes on (seen near a navigation, never by hand): such a walk is walked once more
      // in a fresh browser, and a second loss fails it. Checks the first walk failed stay failed.
      for (let attempt = 1; ; attempt++) {
        const profile = join(work, `profile-${name}-${attempt}`);
        mkdirSync(profile, {recursive: true});
        let tab, lost = null;
        try {
          tab = await launchEngine(engine, {profile, env: sound ? sound.env : {}, display});
          figures[name] = name === "stalls" ? await chromiumStalls({tab, origin, check})
                                            : await phoneWalk({tab, origin, check});
        } catch (e) {
          if (engine === "firefox" && attempt === 1 && callLost(e)) lost = e;
          else check(false, `[${name}] the walk ran to its end`, e.stack || String(e));
        } finally {
          if (tab) await tab.close();
        }
        if (!lost) break;
        console.log(`note: [${name}] the browser left a call unanswered (${lost.message}); walked again`);
      }
    }));
  } finally {
    for (const x of displays) await x.stop();
    if (own) await own.stop();
  }
  return figures;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
    if (a.startsWith("--")) pairs.push([a.slice(2), all[i + 1]]);
    return pairs;
  }, []));
  const here = dirname(fileURLToPath(import.meta.url));
  const {serve} = await import(join(here, "..", "serve.mjs"));
  const work = mkdtempSync(join(tmpdir(), "lumivara-engines-"));
  const server = await serve(args.site || "build-web", 0, () => {}, {testHooks: true});
  const failures = [];
  const check = (ok, what, detail = "") => {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
    if (!ok) failures.push(what);
  };
  try {
    const figures = await runEngines({origin: `http://127.0.0.1:${server.address().port}`, work, check,
                                      engines: args.engines ? args.engines.split(",") : runs});
    console.log(JSON.stringify(figures));
  } finally {
    server.close();
    rmSync(work, {recursive: true, force: true});
  }
  console.log(failures.length ? `${failures.length} check(s) failed` : "all checks passed");
  process.exit(failures.length ? 1 : 0);
}
