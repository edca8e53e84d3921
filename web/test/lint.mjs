// The checks of the page's scripts (web/*.js) that need no browser:
//   types    TypeScript on their JSDoc (tsconfig.json, tsconfig.worker.json), any finding fails
//   lint     ESLint (eslint.config.mjs), any finding fails
//   bridge   the names the page's scripts share with the app all go through web/bridge.js: no
//            script but the bridge names `Module`, every `Module.lvName` of the app's EM_JS
//            code (platform/web/*.cpp) is declared there, and every declared one is used;
//            each script begins with `// @ts-check`, the page has no inline script but the
//            bundled loader, and the cache names are written in the bridge only
//   catches  each of the three on a copy of web/ with one fault of its kind put in: it must fail
//            and name the fault (so that a check cannot pass by seeing nothing)
// node web/test/lint.mjs CHECK [--root DIR]; DIR is the repository (default: the one this file
// is in). Exits 0 when the check passes, 1 when it finds something, 77 without the npm tools.
import {spawnSync} from "node:child_process";
import {cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
        writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const check = args[0];
const rootAt = args.indexOf("--root");
const root = resolve(rootAt >= 0 ? args[rootAt + 1] : join(here, "..", ".."));
const tools = join(here, "node_modules", ".bin");

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}

/** Runs a tool of the lock file in `cwd`; its findings are its output. */
function run(tool, toolArgs, cwd) {
  const r = spawnSync(join(tools, tool), toolArgs, {cwd, encoding: "utf8"});
  if (r.error) throw r.error;
  return {ok: r.status === 0, said: (r.stdout + r.stderr).trim()};
}

function types(repo) {
  const test = join(repo, "web", "test");
  const page = run("tsc", ["-p", join(test, "tsconfig.json")], test);
  const worker = run("tsc", ["-p", join(test, "tsconfig.worker.json")], test);
  return {ok: page.ok && worker.ok, said: [page.said, worker.said].filter(Boolean).join("\n")};
}

function lint(repo) {
  const web = join(repo, "web");
  return run("eslint", ["--config", join("test", "eslint.config.mjs"), "--max-warnings", "0", "*.js"], web);
}

// The names declared in the bridge's `Shared` typedef.
function declaredNames(bridgeText) {
  const block = bridgeText.slice(bridgeText.indexOf("@typedef {object} Shared"));
  const end = block.indexOf("*/");
  return new Set([...block.slice(0, end).matchAll(/@property\s+\{.*\}\s+\[?(lv\w+)\]?/g)].map((m) => m[1]));
}

function bridge(repo) {
  const web = join(repo, "web");
  const findings = [];
  const bridgeText = readFileSync(join(web, "bridge.js"), "utf8");
  const declared = declaredNames(bridgeText);
  if (declared.size === 0) findings.push("web/bridge.js: no shared name declared in Shared");
  const scripts = readdirSync(web).filter((n) => n.endsWith(".js"));
  const used = new Set();
  for (const name of scripts) {
    const text = readFileSync(join(web, name), "utf8");
    for (const m of text.matchAll(/\bshared\.(lv\w+)/g)) used.add(m[1]);
    // TypeScript checks what the tests run anyway; the mark says so to an editor too.
    if (!text.startsWith("// @ts-check\n")) findings.push(`web/${name}:1: does not begin with // @ts-check`);
    if (name === "bridge.js") continue;
    text.split("\n").forEach((line, i) => {
      // Emscripten's object is reached through the bridge only (a type's name such as
      // WebAssembly.Module is no use of it).
      if (/(?<!WebAssembly\.)\bModule\b/.test(line))
        findings.push(`web/${name}:${i + 1}: names Module outside the bridge: ${line.trim()}`);
      if (/caches\.(open|delete|has)\(\s*["'`]/.test(line))
        findings.push(`web/${name}:${i + 1}: a cache named outside the bridge: ${line.trim()}`);
    });
  }
  // The page: its one inline script is the bundled loader.
  const page = readFileSync(join(web, "index.html"), "utf8");
  const inline = [...page.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1].trim());
  if (inline.length !== 1 || inline[0] !== "@LV_LOADER@")
    findings.push(`web/index.html: inline scripts other than the bundled loader: ${JSON.stringify(inline)}`);
  if (/\bModule\b|\blv[A-Z]\w*/.test(page.replace(/<!--[\s\S]*?-->/g, "")))
    findings.push("web/index.html: names shared with the app outside the bridge");
  // The app's side.
  const cppDir = join(repo, "platform", "web");
  for (const name of readdirSync(cppDir).filter((n) => /\.(cpp|h)$/.test(n))) {
    const lines = readFileSync(join(cppDir, name), "utf8").split("\n");
    lines.forEach((line, i) => {
      for (const m of line.matchAll(/\bModule\.(lv\w+)/g)) {
        used.add(m[1]);
        if (!declared.has(m[1]))
          findings.push(`platform/web/${name}:${i + 1}: Module.${m[1]} is not declared in web/bridge.js`);
      }
    });
  }
  for (const name of declared)
    if (!used.has(name)) findings.push(`web/bridge.js: ${name} is declared but neither the page nor the app uses it`);
  return {ok: findings.length === 0, said: findings.join("\n")};
}

const checks = {types, lint, bridge};

// A copy of what the checks read, with the tools of this folder.
function copyOfTree() {
  const copy = mkdtempSync(join(tmpdir(), "lumivara-lint-"));
  const web = join(copy, "web");
  cpSync(join(root, "web"), web, {recursive: true, filter: (src) => !src.includes("node_modules")});
  symlinkSync(join(here, "node_modules"), join(web, "test", "node_modules"));
  cpSync(join(root, "platform", "web"), join(copy, "platform", "web"), {recursive: true});
  return copy;
}
function edit(file, from, to) {
  const text = readFileSync(file, "utf8");
  if (!text.includes(from)) throw new Error(`${file} no longer has ${JSON.stringify(from)}: mend the fault put in`);
  writeFileSync(file, text.replace(from, to));
}

function catches() {
  const faults = [
    ["types", "a number set from a text", (copy) =>
      edit(join(copy, "web", "page.js"), "shared.lvBackRequests = 0;", "shared.lvBackRequests = \"0\";"),
     /page\.js.*TS2322/],
    ["types", "a shared name the bridge does not declare", (copy) =>
      edit(join(copy, "web", "audio.js"), "shared.lvAudio = audio;", "shared.lvAudio = audio;\nshared.lvAudioNew = 1;"),
     /audio\.js.*lvAudioNew/],
    ["types", "the service worker's mistake", (copy) =>
      edit(join(copy, "web", "service-worker.js"), "const APP_CACHE = ", "const unknownName = sw.notThere;\nconst APP_CACHE = "),
     /service-worker\.js.*notThere/],
    ["lint", "a variable never used", (copy) =>
      edit(join(copy, "web", "a11y.js"), "let heads = 0;", "let heads = 0;\nconst forgotten = 1;"),
     /a11y\.js[\s\S]*forgotten/],
    ["lint", "an undefined name", (copy) =>
      edit(join(copy, "web", "loader.js"), "const first =", "lumivaraTypo();\nconst first ="),
     /loader\.js[\s\S]*lumivaraTypo/],
    ["bridge", "a script reading Module itself", (copy) =>
      edit(join(copy, "web", "a11y.js"), "let heads = 0;", "let heads = 0;\nconsole.log(globalThis.Module.lvAudio);"),
     /a11y\.js:\d+: names Module/],
    ["bridge", "the app using a name the bridge does not declare", (copy) =>
      edit(join(copy, "platform", "web", "browser.cpp"), "Module.lvFrameShown()", "Module.lvFrameShow()"),
     /browser\.cpp:\d+: Module\.lvFrameShow is not declared/],
    ["bridge", "an inline script in the page", (copy) =>
      edit(join(copy, "web", "index.html"), "</body>", "<script>var lvGlobal = 1;</script>\n</body>"),
     /index\.html: inline scripts/],
    ["bridge", "a script without // @ts-check", (copy) =>
      edit(join(copy, "web", "runtime.js"), "// @ts-check\n", ""),
     /runtime\.js:1: does not begin with \/\/ @ts-check/],
    ["bridge", "a cache named outside the bridge", (copy) =>
      edit(join(copy, "web", "offline.js"), "caches.open(appCache(build || \"\"))", "caches.open(\"lumivara-app\")"),
     /offline\.js:\d+: a cache named outside the bridge/],
  ];
  const failures = [];
  const clean = copyOfTree();
  try {
    for (const name of Object.keys(checks)) {
      const r = checks[name](clean);
      console.log(`${r.ok ? "ok  " : "FAIL"} ${name} passes on the tree as it is`);
      if (!r.ok) { console.log(r.said); failures.push(name); }
    }
  } finally {
    rmSync(clean, {recursive: true, force: true});
  }
  for (const [name, what, put, expected] of faults) {
    const copy = copyOfTree();
    try {
      put(copy);
      const r = checks[name](copy);
      const caught = !r.ok && expected.test(r.said);
      console.log(`${caught ? "ok  " : "FAIL"} ${name} finds ${what}`);
      if (!caught) { console.log(r.said || "(nothing said)"); failures.push(what); }
    } finally {
      rmSync(copy, {recursive: true, force: true});
    }
  }
  return {ok: failures.length === 0, said: failures.length ? `missed: ${failures.join(", ")}` : ""};
}

if (!check || !(check in checks) && check !== "catches") {
  console.log("node web/test/lint.mjs types|lint|bridge|catches [--root DIR]");
  process.exit(2);
}
if ((check === "types" || check === "catches") && !existsSync(join(tools, "tsc"))) skip("no TypeScript (make test-web-setup)");
if ((check === "lint" || check === "catches") && !existsSync(join(tools, "eslint"))) skip("no ESLint (make test-web-setup)");
const result = check === "catches" ? catches() : checks[check](root);
if (result.said) console.log(result.said);
console.log(result.ok ? `${check}: nothing found` : `${check}: FAILED`);
process.exit(result.ok ? 0 : 1);
