// The page's audio-clock reading and where a play due at a page instant goes, on stand-ins for
// the engines' audio contexts (node --test; no browser needed).
import assert from "node:assert/strict";
import {test} from "node:test";

import {heardNow, place} from "../audio-clock.js";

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
