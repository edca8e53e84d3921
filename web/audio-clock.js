// @ts-check
// The audio clock as the page reads it, and where a play due at a page instant goes on it: the
// two pure rules under the page's audio graph (web/audio.js), apart so they are tested alone
// (web/test/audio-clock.test.mjs).
//
// An engine's output timestamp (which context time is heard at which page instant) is the
// finest reading where it is right, but not every engine's is: WebKit's has run ahead of the
// page's clock by its whole context time. So it is taken only when it is plausible; otherwise
// the context's own time serves, less what the output still holds (a sample rendered now is
// heard that much later).

/**
 * What the reading asks of an audio context (an AudioContext, or a test's stand-in).
 * @typedef {object} ClockSource
 * @property {number} currentTime
 * @property {string} state
 * @property {number} [outputLatency]
 * @property {number} [baseLatency]
 * @property {() => {contextTime?: number, performanceTime?: number}} [getOutputTimestamp]
 */

/** An output timestamp this far from the page's clock is not believed (ms). */
export const PLAUSIBLE_MS = 500;
/** A play that can sound no later than this after its instant rings at once; a later one is skipped (ms). */
export const LATE_TOLERANCE_MS = 2000;

/**
 * The context time being heard at the page instant `pageNow` (performance.now(), ms), in seconds,
 * and which reading gave it.
 * @param {ClockSource} ctx
 * @param {number} pageNow
 * @returns {{time: number, from: "timestamp" | "latency"}}
 */
export function heardNow(ctx, pageNow) {
  const current = ctx.currentTime;
  if (ctx.state === "running" && ctx.getOutputTimestamp) {
    const ts = ctx.getOutputTimestamp();
    const perf = Number(ts && ts.performanceTime), context = Number(ts && ts.contextTime);
    if (perf > 0 && Math.abs(perf - pageNow) <= PLAUSIBLE_MS && context >= 0 && context <= current) {
      return {time: Math.max(0, context + (pageNow - perf) / 1000), from: "timestamp"};
    }
  }
  const held = finite(ctx.outputLatency) || finite(ctx.baseLatency);
  return {time: Math.max(0, current - held), from: "latency"};
}

/**
 * @param {number | undefined} x
 * @returns {number} x when it is a finite positive number, else 0
 */
function finite(x) {
  return typeof x === "number" && Number.isFinite(x) && x > 0 ? x : 0;
}

/**
 * Where a play due at the page instant `dueMs` goes, read at `pageNow` with the context time
 * `heard` being heard then: at that context time, at once (late by at most the tolerance), or
 * not at all (later than that).
 * @param {number} dueMs
 * @param {number} pageNow
 * @param {number} heard
 * @returns {{at: number} | {now: true, lateMs: number} | {skip: true, lateMs: number}}
 */
export function place(dueMs, pageNow, heard) {
  const lateMs = pageNow - dueMs;
  if (lateMs <= 0) return {at: heard - lateMs / 1000};
  if (lateMs <= LATE_TOLERANCE_MS) return {now: true, lateMs};
  return {skip: true, lateMs};
}
