// The test's own long-lived processes (its PulseAudio server, its virtual displays, WebKit's
// driver with its browser), ended when the test's process ends however it ends (a failure, a
// time limit's signal), each by its own process id or process group: other test runs on the
// machine keep theirs.
const owned = new Set();
let hooked = false;

function endAll() {
  for (const child of owned) {
    try {
      if (child.group) process.kill(-child.pid, "SIGKILL");
      else process.kill(child.pid, "SIGKILL");
    } catch { /* gone already */ }
  }
  owned.clear();
}

// Registers a child process (group: it leads a process group of its own, ended whole).
// Returns a function that forgets it once it has been ended in order.
export function own(child, group = false) {
  if (!hooked) {
    hooked = true;
    process.on("exit", endAll);
    for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
      process.on(signal, () => {
        endAll();
        process.exit(128 + ({SIGINT: 2, SIGTERM: 15, SIGHUP: 1})[signal]);
      });
    }
  }
  const entry = {pid: child.pid, group};
  owned.add(entry);
  return () => owned.delete(entry);
}
