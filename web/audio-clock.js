// @ts-check
// The audio clock as the page reads it, where a play due at a page instant goes on it, and a
// voice's level at an instant: the pure rules under the page's audio graph (web/audio.js),
// apart so they are tested alone (web/test/audio-clock.test.mjs).
//
// An engine's output timestamp (which context time is heard at which page instant) is the
// finest reading where it is right, but not every engine's is: WebKit's has run ahead of the
// page's clock by its whole context time. So it is taken only when it is plausible; otherwise
// the context's own time serves, less what the output still holds (a sample rendered now is
// heard that much later: the base and the output latency).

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
  const held = finite(ctx.outputLatency) + finite(ctx.baseLatency);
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

/** A reading this far below the best of the last ones is the audio clock having slipped (s). */
export const SLIP_S = 0.05;
/** How long a reading counts towards the best (ms). */
export const KEEP_MS = 5000;

/**
 * The audio clock's offset from the page's clock (heard context time minus page time, in
 * seconds), from readings taken now and then. The page reads the context's time between the
 * browser's audio callbacks, so a single reading lags by up to one of them (20-25 ms in Chromium
 * and Firefox): the best estimate is the highest of the recent readings. One lower than that by
 * more than SLIP_S means the audio clock has stood still meanwhile (a frozen or suspended page):
 * the readings start afresh.
 */
export class ClockOffset {
  constructor() {
    /** @type {Array<{page: number, offset: number}>} */
    this.readings = [];
  }

  /**
   * Takes a reading; returns whether it shows a slip.
   * @param {number} offset heard context time minus page time (s)
   * @param {number} pageNow ms
   */
  add(offset, pageNow) {
    this.readings = this.readings.filter((r) => pageNow - r.page <= KEEP_MS && r.page <= pageNow);
    const best = this.best();
    const slipped = best !== null && (offset < best - SLIP_S || offset > best + SLIP_S);
    if (slipped) this.readings = [];
    this.readings.push({page: pageNow, offset});
    return slipped;
  }

  /** @returns {number | null} the estimate, or null without a reading */
  best() {
    if (!this.readings.length) return null;
    return Math.max(...this.readings.map((r) => r.offset));
  }

  /** Starts afresh (the context has started or resumed). */
  reset() {
    this.readings = [];
  }
}

/**
 * What a voice's gain does: a fade-in from its start, and an end (a cut or a fade-out) ramping
 * from the level then reached down to silence.
 * @typedef {object} GainPlan
 * @property {number} start audio time the voice begins
 * @property {number} fadeIn seconds of its fade-in from 0 to 1 (0: none)
 * @property {{at: number, seconds: number, from: number} | null} [down] its ramp to silence
 */

/**
 * The voice's gain at audio time t, as its plan has it: what a hold at t keeps where the engine
 * cannot hold a gain itself (Firefox lacks cancelAndHoldAtTime).
 * @param {GainPlan} plan
 * @param {number} t
 */
export function gainAt(plan, t) {
  const down = plan.down;
  if (down && t >= down.at) {
    return down.seconds > 0 ? down.from * Math.max(0, 1 - (t - down.at) / down.seconds) : 0;
  }
  if (plan.fadeIn > 0) return Math.min(1, Math.max(0, (t - plan.start) / plan.fadeIn));
  return 1;
}
