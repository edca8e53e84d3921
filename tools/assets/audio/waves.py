#!/usr/bin/env python3
"""Synthesises the sea under music piece 4: noise shaped into slow, uneven waves.

Each wave swells over a few seconds and runs out more slowly; a lowpass filter
opens with the swell, so the crest of a wave hisses and its trough rumbles. The
two channels hear the same waves a moment apart, which spreads them wide.

Usage: waves.py OUT.wav SECONDS
"""

import array
import math
import random
import sys
import wave

RATE = 22050
BLOCK = 64  # control rate for envelope and filter


def wave_times(rng, seconds):
    times = []
    t = rng.uniform(1.0, 3.0)
    while t < seconds:
        times.append((t, rng.uniform(2.5, 4.0), rng.uniform(5.0, 8.5), rng.uniform(0.55, 1.0)))
        t += rng.uniform(7.0, 12.5)
    return times


def envelope(times, t):
    e = 0.12  # the sea never falls quite silent
    for t0, rise, fall, height in times:
        if t0 <= t < t0 + rise:
            x = (t - t0) / rise
            e += height * math.sin(x * math.pi / 2) ** 2
        elif t0 + rise <= t < t0 + rise + fall * 3:
            e += height * math.exp(-(t - t0 - rise) / fall * 2.2)
    return e


def main():
    out, seconds = sys.argv[1], float(sys.argv[2])
    rng = random.Random(44)
    times = wave_times(rng, seconds)
    frames = int(seconds * RATE)
    chans = []
    for c, delay in enumerate((0.0, 0.35)):
        noise = array.array("h", rng.randbytes(2 * frames))
        y1 = y2 = 0.0
        res = array.array("f", bytes(4 * frames))
        for b in range(0, frames, BLOCK):
            e = envelope(times, b / RATE - delay)
            cutoff = 180.0 + 1600.0 * min(e, 1.3) ** 2
            a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
            g = e ** 1.4
            for i in range(b, min(b + BLOCK, frames)):
                # Two one-pole stages: a soft 12 dB/octave slope.
                y1 += a * (noise[i] - y1)
                y2 += a * (y1 - y2)
                res[i] = y2 * g
        chans.append(res)
    pk = max(max(abs(v) for v in ch) for ch in chans)
    scale = 0.5 * 32767 / pk
    data = array.array("h", [0]) * (2 * frames)
    for c in range(2):
        data[c::2] = array.array("h", (int(v * scale) for v in chans[c]))
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


if __name__ == "__main__":
    main()
