// @ts-check
// The app's lock across the browser's tabs of this site: at most one tab holds it. A Web Lock
// where the browser has them; without them an election over the tabs' BroadcastChannel:
// a tab asks, a holder answers, and a tab that hears no holder claims the lock, then holds
// it unless an earlier claim is heard meanwhile. A tab that hears a holder waits for its
// "free" (said when it lets go or its page goes).
//
// Where the election cannot see a holder (a page the browser has frozen answers nothing), two
// tabs may come to hold it: the kept copy's own check (web/keptcopy.js) still lets only the
// one that is current with it write.

/** How long a tab listens for a holder, and then for an earlier claim. */
const ANSWER_MS = 250;

/**
 * @typedef {object} AppLock
 * @property {(granted: () => void, busy: () => void) => void} request asks for the lock:
 *   granted once it is this tab's; busy first when another tab holds it now. Asked again
 *   while waiting, a Web Lock waits on; the election asks the tabs anew (a holder that has
 *   gone without a word is then found gone)
 * @property {() => void} release lets go of it
 * @property {boolean} sole whether holding it rules out another holder (a Web Lock); the
 *   election's may, rarely, be held twice
 */

/**
 * @param {string} name
 * @param {BroadcastChannel | null} channel the tabs' channel, if the browser has one (messages
 *   of the election are objects {lock, from, at}; the caller's own messages pass by)
 * @param {typeof navigator.locks | undefined} locks the browser's Web Locks, if it has them
 * @returns {AppLock}
 */
export function appLock(name, channel, locks) {
  if (locks) return webLock(name, locks);
  if (channel) return electedLock(channel);
  // A browser with neither cannot tell of other tabs: each holds it (the kept copy's check
  // still keeps one writer).
  return {request: (granted) => granted(), release() {}, sole: false};
}

/**
 * @param {string} name
 * @param {LockManager} locks
 * @returns {AppLock}
 */
function webLock(name, locks) {
  /** @type {(() => void) | null} */
  let release = null;
  // Asked for and not let go yet: the browser keeps one request of this tab's.
  let asked = false;
  /** @param {() => void} granted */
  const hold = (granted) => new Promise((resolve) => {
    release = () => resolve(undefined);
    granted();
  });
  return {
    request(granted, busy) {
      if (asked) return;
      asked = true;
      locks.request(name, {ifAvailable: true}, (lock) => {
        if (lock) return hold(granted);
        busy();
        locks.request(name, () => hold(granted));
        return undefined;
      });
    },
    release() {
      if (release) release();
      release = null;
      asked = false;
    },
    sole: true,
  };
}

/**
 * @param {BroadcastChannel} channel
 * @returns {AppLock}
 */
function electedLock(channel) {
  const me = Math.random().toString(36).slice(2) + Date.now().toString(36);
  /** @type {"none" | "asking" | "held"} */
  let state = "none";
  let heldElsewhere = false;
  /** @type {{at: number, from: string} | null} */
  let myClaim = null;
  /** @type {() => void} */
  let onGranted = () => {};
  /** @type {() => void} */
  let onBusy = () => {};
  // (No object spread: the optimizer of the app's script cannot read it.)
  /** @param {string} lock @param {object} [more] */
  const say = (lock, more) => channel.postMessage(Object.assign({lock, from: me}, more));

  const ask = () => {
    if (state !== "asking") return;
    heldElsewhere = false;
    myClaim = null;
    say("ask");
    setTimeout(() => {
      if (state !== "asking" || heldElsewhere) return;
      const claim = {at: Date.now(), from: me};
      myClaim = claim;
      say("claim", {at: claim.at});
      setTimeout(() => {
        if (state !== "asking" || heldElsewhere || myClaim !== claim) return;
        state = "held";
        myClaim = null;
        say("held");
        onGranted();
      }, ANSWER_MS);
    }, ANSWER_MS);
  };
  // A tab asking again after a lost claim or a holder's "free" waits a moment of its own, so
  // that two of them do not claim at one instant again.
  const askSoon = () => setTimeout(ask, Math.random() * ANSWER_MS);

  channel.addEventListener("message", (e) => {
    const m = e.data;
    if (!m || typeof m !== "object" || typeof m.lock !== "string" || m.from === me) return;
    if (m.lock === "ask" || m.lock === "claim") {
      if (state === "held") {
        say("held");
        return;
      }
      // Two claims at once: the earlier one (by time, then by name) goes on.
      if (m.lock === "claim" && myClaim &&
          (m.at < myClaim.at || (m.at === myClaim.at && m.from < myClaim.from))) {
        myClaim = null;
        askSoon();
      }
    } else if (m.lock === "held") {
      if (state === "asking" && !heldElsewhere) {
        heldElsewhere = true;
        myClaim = null;
        onBusy();
      }
    } else if (m.lock === "free") {
      if (state === "asking" && heldElsewhere) askSoon();
    }
  });
  // A page that goes lets go, however it goes; one killed says nothing, and a waiting tab
  // asks again when its user asks for the app (request once more).
  window.addEventListener("pagehide", () => {
    if (state === "held") say("free");
  });
  return {
    request(granted, busy) {
      onGranted = granted;
      onBusy = busy;
      if (state === "held") return;
      state = "asking";
      ask();
    },
    release() {
      if (state !== "held") return;
      state = "none";
      say("free");
    },
    sole: false,
  };
}
