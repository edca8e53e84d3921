// A virtual display of the test's own for the browsers that draw only in a window (Firefox's
// WebGL, WebKit's MiniBrowser). The server picks a free display number itself, so test runs
// beside each other never meet, and it is stopped by its own process id.
import {spawn} from "node:child_process";
import {existsSync} from "node:fs";

import {own} from "./children.mjs";

// Resolves to {display, stop}, or null when Xvfb is missing or does not come up.
export async function startXvfb({width = 1280, height = 1024, xvfb = "/usr/bin/Xvfb"} = {}) {
  if (!existsSync(xvfb)) return null;
  const server = spawn(xvfb, ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp",
                              "-noreset"], {stdio: ["ignore", "ignore", "ignore", "pipe"]});
  const forget = own(server);
  let exited = false;
  const gone = new Promise((r) => server.on("exit", () => { exited = true; r(); }));
  const display = await Promise.race([
    new Promise((resolve) => {
      let text = "";
      server.stdio[3].on("data", (d) => {
        text += d;
        if (text.includes("\n")) resolve(`:${text.trim()}`);
      });
    }),
    gone.then(() => null),
    new Promise((r) => setTimeout(() => r(null), 10000)),
  ]);
  if (!display) {
    if (!exited) server.kill("SIGKILL");
    return null;
  }
  return {
    display,
    async stop() {
      if (!exited) server.kill("SIGTERM");
      await Promise.race([gone, new Promise((r) => setTimeout(r, 2000))]);
      if (!exited) server.kill("SIGKILL");
      forget();
    },
  };
}
