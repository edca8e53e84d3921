// A PulseAudio server of the test's own with a null sink, so the browsers' audio runs in real
// time on a machine without a sound card. Everything it keeps lies in a private folder, and it
// is stopped by its own process id: other test runs on the machine keep their servers.
import {spawn} from "node:child_process";
import {existsSync, mkdirSync} from "node:fs";
import {join} from "node:path";

import {own} from "./children.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts the server in dir; resolves to {env, stop} (env: what a browser needs to reach it),
// or null when PulseAudio is not installed or does not come up.
export async function startPulse(dir, pulseaudio = "/usr/bin/pulseaudio") {
  if (!existsSync(pulseaudio)) return null;
  mkdirSync(join(dir, "config"), {recursive: true});
  const socket = join(dir, "native");
  const env = {...process.env, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: join(dir, "config"),
               PULSE_RUNTIME_PATH: dir, PULSE_STATE_PATH: dir, HOME: dir};
  delete env.PULSE_SERVER;
  const server = spawn(pulseaudio, [
    "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit",
    "--disable-shm", "--log-target=stderr", "--log-level=error",
    "-L", "module-null-sink sink_name=lumivara_test rate=48000",
    "-L", `module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
  ], {env, stdio: ["ignore", "ignore", "pipe"]});
  const forget = own(server);
  let log = "";
  server.stderr.on("data", (d) => { log += d; });
  let exited = false;
  server.on("exit", () => { exited = true; });
  for (let i = 0; i < 100 && !exited && !existsSync(socket); i++) await sleep(50);
  if (exited || !existsSync(socket)) {
    if (!exited) server.kill("SIGKILL");
    console.log(`note: PulseAudio did not start: ${log.trim().split("\n").slice(-2).join(" / ")}`);
    return null;
  }
  return {
    env: {PULSE_SERVER: `unix:${socket}`, XDG_RUNTIME_DIR: dir},
    async stop() {
      if (!exited) server.kill("SIGTERM");
      for (let i = 0; i < 40 && !exited; i++) await sleep(50);
      if (!exited) server.kill("SIGKILL");
      forget();
    },
  };
}
