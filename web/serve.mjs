// Serves a folder as static files on 127.0.0.1 as the README asks of any host: a file's brotli
// or gzip rendering beside it (NAME.br, NAME.gz) when the browser accepts it, with
// Content-Encoding and Vary: Accept-Encoding; names with a content hash (NAME.0123abcd.EXT)
// kept for a year as immutable, everything else revalidated on each use.
// node web/serve.mjs [FOLDER] [PORT]; port 0 picks a free one. Prints the address when ready.
// The tests serve the site with {testHooks: true}: every answer then sets the cookie that has
// the page keep what only the tests read (web/bridge.js, testHooks); {missing(path)} hears of
// each request for a file that is not there.
import {createServer} from "node:http";
import {createReadStream, existsSync, statSync} from "node:fs";
import {extname, join, normalize, resolve, sep} from "node:path";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
  ".json": "application/json", ".png": "image/png", ".jpg": "image/jpeg", ".mp3": "audio/mpeg",
  ".ogg": "audio/ogg", ".txt": "text/plain; charset=utf-8", ".ttf": "font/ttf",
};

export function serve(folder, port = 0, log = () => {}, {testHooks = false, missing = () => {}} = {}) {
  const root = resolve(folder);
  const hooks = testHooks ? {"Set-Cookie": "lumivara-test-hooks=1; Path=/; Max-Age=86400; SameSite=Strict"} : {};
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Nothing outside the folder, whatever the address says.
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    // The compressed rendering the browser takes, if the build wrote one.
    const accepted = String(req.headers["accept-encoding"] || "");
    let encoding = null, sent = file;
    for (const [name, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (!new RegExp(`(^|[,\\s])${name}(?![^,]*;\\s*q=0(\\.0*)?\\s*(,|$))`).test(accepted)) continue;
      try {
        if (statSync(file + ext).isFile()) {
          encoding = name;
          sent = file + ext;
          break;
        }
      } catch { /* none beside it */ }
    }
    const caching = /\.[0-9a-f]{8}\.[a-z0-9]+$/.test(file) ? "public, max-age=31536000, immutable" : "no-cache";
    const varying = existsSync(file + ".br") || existsSync(file + ".gz") ? {"Vary": "Accept-Encoding"} : {};
    let size, modified;
    try {
      const s = statSync(sent);
      if (!s.isFile()) throw new Error("not a file");
      size = s.size;
      modified = new Date(Math.floor(s.mtimeMs / 1000) * 1000);
    } catch {
      missing(path);
      res.writeHead(404).end();
      return;
    }
    // Revalidation as static hosts do it, so a browser's second look costs no transfer.
    const since = Date.parse(req.headers["if-modified-since"] || "");
    if (!Number.isNaN(since) && since >= modified.getTime()) {
      log(req.method, path, 0);
      res.writeHead(304, {"Last-Modified": modified.toUTCString(), "Cache-Control": caching,
                          ...varying, ...hooks}).end();
      return;
    }
    log(req.method, path, size);
    res.writeHead(200, {"Content-Type": types[extname(file)] || "application/octet-stream",
                        "Content-Length": size, "Cache-Control": caching,
                        "Last-Modified": modified.toUTCString(), ...varying, ...hooks,
                        ...(encoding ? {"Content-Encoding": encoding} : {})});
    if (req.method === "HEAD") res.end();
    else createReadStream(sent).pipe(res);
  });
  return new Promise((ok) => server.listen(port, "127.0.0.1", () => ok(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || "build-web";
  const port = Number(process.argv[3] ?? 8080);
  const server = await serve(folder, port);
  console.log(`Serving ${folder} at http://127.0.0.1:${server.address().port}/ (Ctrl-C ends)`);
}
