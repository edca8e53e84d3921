// The page's audio-clock reading and where a play due at a page instant goes, on stand-ins for
// the engines' audio contexts (node --test; no browser needed).
import assert from "node:assert/strict";
import {test} from "node:test";

import {ClockOffset, gainAt, heardNow, place} from "../audio-clock.js";

const NOW = 100000;  // the page's clock, ms

// A context that has run for `current` seconds, with an output timestamp of its own making.
function context({current = 40, state = "running", outputLatency, baseLatency, timestamp}) {
  const ctx = {currentTime: current, state, outputLatency, baseLatency};
  if (timestamp !== undefined) ctx.getOutputTimestamp = () => timestamp;
  return ctx;
}

test("the audio clock's reading: an output timestamp only when it is plausible", () => {
  const cases = [
    // [what, context, expected time (s), expected reading]
    ["Chromium: a timestamp a few ms behind the page's clock",
     context({outputLatency: 0.02, timestamp: {contextTime: 39.98, performanceTime: NOW - 10}}), 39.99, "timestamp"],
    ["WebKit: performanceTime ahead by the whole context time",
     context({baseLatency: 0.003, timestamp: {contextTime: 39.997, performanceTime: NOW + 39997}}), 39.997, "latency"],
    ["WebKit after 3 s of audio (+3.09 s)",
     context({current: 3.1, baseLatency: 0.003, timestamp: {contextTime: 3.09, performanceTime: NOW + 3090}}),
     3.097, "latency"],
    ["a timestamp exactly 0.5 s off is believed",
     context({timestamp: {contextTime: 39, performanceTime: NOW - 500}}), 39.5, "timestamp"],
    ["one just past 0.5 s is not",
     context({outputLatency: 0.04, timestamp: {contextTime: 39, performanceTime: NOW - 501}}), 39.96, "latency"],
    ["a timestamp ahead of the page's clock by more than 0.5 s",
     context({outputLatency: 0.04, timestamp: {contextTime: 39.9, performanceTime: NOW + 800}}), 39.96, "latency"],
    ["its contextTime above currentTime",
     context({outputLatency: 0.04, timestamp: {contextTime: 40.5, performanceTime: NOW}}), 39.96, "latency"],
    ["its contextTime equal to currentTime is believed",
     context({timestamp: {contextTime: 40, performanceTime: NOW}}), 40, "timestamp"],
    ["no timestamp yet (performanceTime 0, as before the output starts)",
     context({outputLatency: 0.04, timestamp: {contextTime: 0, performanceTime: 0}}), 39.96, "latency"],
    ["a timestamp of no numbers",
     context({outputLatency: 0.04, timestamp: {}}), 39.96, "latency"],
    ["a negative contextTime",
     context({outputLatency: 0.04, timestamp: {contextTime: -1, performanceTime: NOW}}), 39.96, "latency"],
    ["an engine without getOutputTimestamp: the output latency",
     context({outputLatency: 0.04}), 39.96, "latency"],
    ["without outputLatency: the base latency",
     context({baseLatency: 0.01}), 39.99, "latency"],
    ["both: the base latency and the output latency (Chromium: 23 + 64 ms)",
     context({baseLatency: 0.023, outputLatency: 0.064}), 39.913, "latency"],
    ["without either: currentTime",
     context({}), 40, "latency"],
    ["a latency of no number is none",
     context({outputLatency: NaN, baseLatency: -1}), 40, "latency"],
    ["a suspended context: its timestamp is not asked",
     context({state: "suspended", outputLatency: 0.04, timestamp: {contextTime: 10, performanceTime: NOW}}),
     39.96, "latency"],
    ["never before the context's start",
     context({current: 0.01, outputLatency: 0.04}), 0, "latency"],
  ];
  for (const [what, ctx, time, from] of cases) {
    const reading = heardNow(ctx, NOW);
    assert.equal(reading.from, from, what);
    assert.ok(Math.abs(reading.time - time) < 1e-9, `${what}: ${reading.time} s, not ${time} s`);
  }
});

test("the reading the old formula trusted puts a play 30 s ahead at once in WebKit; this one does not", () => {
  const ctx = context({current: 40, baseLatency: 0.003, timestamp: {contextTime: 39.997, performanceTime: NOW + 39997}});
  const heard = heardNow(ctx, NOW).time;
  const trusting = 39.997 + (NOW - (NOW + 39997)) / 1000;  // every timestamp believed
  assert.ok(trusting + 30 < ctx.currentTime, "the trusting reading plans in the past");
  assert.deepEqual(place(NOW + 30000, NOW, heard), {at: heard + 30});
  assert.ok(heard + 30 > ctx.currentTime + 29.9);
});

test("a play due at a page instant: ahead on the audio clock, at once within 2 s late, else skipped", () => {
  const heard = 50;
  const cases = [
    // [what, due (ms), expected]
    ["due in 30 s", NOW + 30000, {at: 80}],
    ["due in 1 ms", NOW + 1, {at: 50.001}],
    ["due now", NOW, {at: 50}],
    ["1 ms late", NOW - 1, {now: true, lateMs: 1}],
    ["1999 ms late", NOW - 1999, {now: true, lateMs: 1999}],
    ["2000 ms late", NOW - 2000, {now: true, lateMs: 2000}],
    ["2001 ms late", NOW - 2001, {skip: true, lateMs: 2001}],
    ["60 s late (a frozen page)", NOW - 60000, {skip: true, lateMs: 60000}],
  ];
  for (const [what, due, expected] of cases) {
    const got = place(due, NOW, heard);
    if ("at" in expected) assert.ok("at" in got && Math.abs(got.at - expected.at) < 1e-9, `${what}: ${JSON.stringify(got)}`);
    else assert.deepEqual(got, expected, what);
  }
});

test("the clock's offset: the best of recent readings, afresh after a slip", () => {
  const o = new ClockOffset();
  assert.equal(o.best(), null);
  // Readings lagging by up to one audio callback (22 ms) around a true offset of -0.100 s.
  for (const [at, lag] of [[0, 0.004], [250, 0.021], [500, 0], [750, 0.013], [1000, 0.022]])
    assert.equal(o.add(-0.1 - lag, NOW + at), false);
  assert.equal(o.best(), -0.1);
  // The audio clock stood still for 3.8 s (a long task): a slip, and only the new reading counts.
  assert.equal(o.add(-3.9, NOW + 4900), true);
  assert.equal(o.best(), -3.9);
  assert.equal(o.add(-3.91, NOW + 5150), false);
  assert.equal(o.best(), -3.9);
  // A reading older than 5 s no longer counts: the clocks may drift apart slowly.
  assert.equal(o.add(-3.93, NOW + 10000), false);
  assert.equal(o.best(), -3.91);
  // Nor after a long stretch without readings (a frozen page): the next one starts afresh.
  assert.equal(o.add(-63.9, NOW + 80000), false);
  assert.equal(o.best(), -63.9);
  // A jump ahead (a clock restarted) is a slip too.
  assert.equal(o.add(1.0, NOW + 80250), true);
  o.reset();
  assert.equal(o.best(), null);
});

test("a voice's gain at an instant, for a hold where the engine cannot hold one", () => {
  const cases = [
    // [what, plan, t, gain]
    ["no fade: full", {start: 10, fadeIn: 0}, 12, 1],
    ["a 3 s fade-in, 1 s in", {start: 10, fadeIn: 3}, 11, 1 / 3],
    ["before its start", {start: 10, fadeIn: 3}, 9, 0],
    ["after the fade-in", {start: 10, fadeIn: 3}, 20, 1],
    ["a fade-out from the level reached", {start: 10, fadeIn: 3, down: {at: 11.5, seconds: 2, from: 0.5}}, 12.5, 0.25],
    ["before the fade-out: still fading in", {start: 10, fadeIn: 3, down: {at: 11.5, seconds: 2, from: 0.5}}, 11, 1 / 3],
    ["after the fade-out", {start: 10, fadeIn: 0, down: {at: 11, seconds: 2, from: 1}}, 14, 0],
    ["a cut of no length", {start: 10, fadeIn: 0, down: {at: 11, seconds: 0, from: 1}}, 11, 0],
  ];
  for (const [what, plan, t, gain] of cases) assert.ok(Math.abs(gainAt(plan, t) - gain) < 1e-9, `${what}: ${gainAt(plan, t)}`);
});
