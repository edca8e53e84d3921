// Serves a folder as static files on 127.0.0.1, as any static host would (no special headers).
// node web/serve.mjs [FOLDER] [PORT]; port 0 picks a free one. Prints the address when ready.
import {createServer} from "node:http";
import {createReadStream, statSync} from "node:fs";
import {extname, join, normalize, resolve, sep} from "node:path";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
  ".json": "application/json", ".png": "image/png", ".jpg": "image/jpeg", ".mp3": "audio/mpeg",
  ".ogg": "audio/ogg", ".txt": "text/plain; charset=utf-8", ".ttf": "font/ttf",
};

export function serve(folder, port = 0, log = () => {}) {
  const root = resolve(folder);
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
    let size, modified;
    try {
      const s = statSync(file);
      if (!s.isFile()) throw new Error("not a file");
      size = s.size;
      modified = new Date(Math.floor(s.mtimeMs / 1000) * 1000);
    } catch {
      res.writeHead(404).end();
      return;
    }
    // Revalidation as static hosts do it, so a browser's second look costs no transfer.
    const since = Date.parse(req.headers["if-modified-since"] || "");
    if (!Number.isNaN(since) && since >= modified.getTime()) {
      log(req.method, path, 0);
      res.writeHead(304, {"Last-Modified": modified.toUTCString(), "Cache-Control": "no-cache"}).end();
      return;
    }
    log(req.method, path, size);
    res.writeHead(200, {"Content-Type": types[extname(file)] || "application/octet-stream",
                        "Content-Length": size, "Cache-Control": "no-cache",
                        "Last-Modified": modified.toUTCString()});
    if (req.method === "HEAD") res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(port, "127.0.0.1", () => ok(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || "build-web";
  const port = Number(process.argv[3] ?? 8080);
  const server = await serve(folder, port);
  console.log(`Serving ${folder} at http://127.0.0.1:${server.address().port}/ (Ctrl-C ends)`);
}
