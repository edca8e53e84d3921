#!/usr/bin/env python3
"""Synthesises the eight gongs and the end gong as WAV files.

Every sound is a sum of inharmonic modes. Each mode rings as a pair of close
frequencies (the two halves of a slightly uneven bowl or plate), which gives the
slow beating of a real bowl and, panned apart, a gentle movement between the
ears. Each mode has its own decay; upper modes of the big gong swell in after the
strike as energy spreads through the plate. A short filtered noise burst is the
touch of the mallet. The tail is tapered so that every sound ends in silence.

Usage: gongs.py OUTDIR      writes OUTDIR/<name>.dry.wav for every sound below.
"""

import cmath
import math
import os
import random
import sys

import audiolib

RATE = audiolib.RATE

# Modes: (frequency ratio to f0, amplitude, decay time constant in s,
#         beating in Hz, swell-in time in s (0: none)).
BIG_GONG = [
    (1.00, 1.00, 4.8, 0.55, 0.0),
    (1.47, 0.55, 4.0, 0.90, 0.0),
    (2.09, 0.50, 3.4, 0.75, 0.05),
    (2.56, 0.38, 3.0, 1.40, 0.15),
    (3.01, 0.32, 2.6, 1.10, 0.25),
    (3.63, 0.28, 2.2, 1.90, 0.40),
    (4.18, 0.24, 1.9, 1.60, 0.55),
    (4.91, 0.20, 1.6, 2.40, 0.70),
    (5.72, 0.16, 1.3, 2.90, 0.80),
    (6.43, 0.13, 1.1, 2.10, 0.90),
    (7.37, 0.10, 0.9, 3.50, 1.00),
    (8.55, 0.08, 0.8, 3.90, 1.00),
    (9.83, 0.06, 0.7, 3.10, 1.10),
    (11.2, 0.045, 0.6, 4.60, 1.10),
    # A faint shimmer high above, blooming last.
    (13.1, 0.035, 0.55, 5.20, 1.20),
    (15.4, 0.028, 0.50, 4.40, 1.30),
    (18.2, 0.022, 0.45, 6.10, 1.30),
    (21.7, 0.016, 0.40, 5.70, 1.40),
    (25.3, 0.012, 0.35, 6.80, 1.40),
]


def bowl(ratios, amps, taus, beats):
    return [(r, a, t, b, 0.0) for r, a, t, b in zip(ratios, amps, taus, beats)]


# Church-bell-like partials of a small bell: hum, prime, minor third, fifth,
# nominal and the upper cluster.
SMALL_BELL = [
    (0.50, 0.30, 3.2, 0.40, 0.0),
    (1.00, 0.55, 2.4, 0.90, 0.0),
    (1.19, 0.45, 2.1, 1.30, 0.0),
    (1.50, 0.22, 1.5, 1.70, 0.0),
    (2.00, 1.00, 1.8, 0.70, 0.0),
    (2.51, 0.32, 0.9, 2.30, 0.0),
    (2.66, 0.28, 0.8, 1.90, 0.0),
    (3.01, 0.22, 0.6, 2.80, 0.0),
    (4.07, 0.13, 0.45, 3.30, 0.0),
    (5.20, 0.08, 0.3, 4.10, 0.0),
]

# A free metal rod: modes of a free-free bar.
ROD = [
    (1.000, 1.00, 2.5, 0.25, 0.0),
    (2.756, 0.42, 1.1, 0.60, 0.0),
    (5.404, 0.18, 0.5, 1.10, 0.0),
    (8.933, 0.06, 0.25, 1.70, 0.0),
]

# A hollow wooden block: short, heavily damped modes.
WOOD = [
    (1.00, 1.00, 0.055, 0.0, 0.0),
    (2.31, 0.55, 0.030, 0.0, 0.0),
    (3.87, 0.30, 0.018, 0.0, 0.0),
    (5.62, 0.15, 0.010, 0.0, 0.0),
]

# Mallets: (noise decay in s, lowpass cutoff in Hz, noise level, attack ramp in s).
FELT = (0.010, 900.0, 0.04, 0.008)
SOFT_BIG = (0.030, 250.0, 0.10, 0.015)
WOODEN_STICK = (0.004, 2500.0, 0.10, 0.002)
METAL = (0.002, 6000.0, 0.07, 0.0012)

# Each sound: duration in s, and its strikes:
# (time in s, f0 in Hz, modes, mallet, gain, pan 0..1 (0.5 centre)).
SOUNDS = {
    # Deep temple gong.
    "gong1": (13.4, [(0.0, 87.3, BIG_GONG, SOFT_BIG, 1.0, 0.5)]),
    # Large singing bowl, slow beating.
    "gong2": (13.4, [(0.0, 174.6, bowl([1, 2.71, 5.02, 7.95, 11.4],
                                       [1, 0.55, 0.25, 0.12, 0.06],
                                       [5.0, 3.2, 2.0, 1.2, 0.8],
                                       [1.3, 2.1, 3.4, 4.0, 5.5]), FELT, 1.0, 0.5)]),
    # Medium singing bowl.
    "gong3": (13.0, [(0.0, 293.7, bowl([1, 2.79, 5.21, 8.34, 12.1],
                                       [1, 0.5, 0.22, 0.1, 0.05],
                                       [4.0, 2.6, 1.6, 1.0, 0.6],
                                       [0.8, 1.7, 2.9, 3.6, 4.5]), FELT, 1.0, 0.5)]),
    # Small singing bowl, quicker beating.
    "gong4": (11.0, [(0.0, 466.2, bowl([1, 2.84, 5.33, 8.6],
                                       [1, 0.42, 0.16, 0.06],
                                       [3.0, 1.9, 1.1, 0.7],
                                       [2.4, 3.1, 4.4, 5.2]), FELT, 1.0, 0.5)]),
    # Small bell with a metal clapper.
    "gong5": (8.0, [(0.0, 784.0, SMALL_BELL, METAL, 1.0, 0.5)]),
    # Chime: three tuned rods touched one after another.
    "gong6": (9.0, [(0.00, 1174.7, ROD, METAL, 1.0, 0.35),
                    (0.20, 880.0, ROD, METAL, 0.8, 0.65),
                    (0.46, 1318.5, ROD, METAL, 0.75, 0.5)]),
    # Wooden knock, then a bowl struck with the wooden stick.
    "gong7": (12.0, [(0.00, 640.0, WOOD, WOODEN_STICK, 1.5, 0.5),
                     (0.60, 220.0, bowl([1, 2.68, 4.98, 7.9, 11.3],
                                        [1, 0.8, 0.5, 0.3, 0.15],
                                        [4.5, 2.8, 1.7, 1.0, 0.6],
                                        [1.0, 1.9, 2.7, 3.8, 4.9]), WOODEN_STICK, 1.0, 0.5)]),
    # Bright bowl with a metal striker: the upper modes lead.
    "gong8": (10.0, [(0.0, 659.3, bowl([1, 2.74, 5.1, 8.1, 11.6],
                                       [0.8, 1.0, 0.6, 0.35, 0.2],
                                       [3.2, 2.4, 1.5, 0.9, 0.6],
                                       [1.1, 2.6, 3.3, 5.1, 6.0]), METAL, 1.0, 0.5)]),
    # End: three strikes of one deep bowl, the last a little softer. The bowl rings
    # shorter than the others, so that each strike stands out of the one before.
    "endgong": (18.4, [(t, 233.1, bowl([1, 2.73, 5.08, 8.2, 11.8],
                                       [1, 0.5, 0.22, 0.1, 0.05],
                                       [3.6, 2.4, 1.5, 1.0, 0.6],
                                       [1.2, 2.0, 3.1, 3.9, 4.8]), FELT, g, 0.5)
                       for t, g in ((0.0, 1.0), (4.5, 0.9), (9.0, 0.8))]),
}

# Over the last part of each sound an extra damping grows along a parabola in dB, to
# TAPER_DB at the end: the decay just quickens, as if a hand settled on the bowl, with
# no audible fade-out. A taper linear in amplitude instead would hold the level and
# then drop it in the final second.
TAPER_FRACTION = 0.4
TAPER_DB = 70.0


def add_mode_pair(left, right, start, f, amp, tau, beat, swell, pan, rng):
    """Adds one mode (two beating components) starting at sample `start`."""
    n = len(left) - start
    # Component A sits left of the strike's pan, B right of it.
    spread = 0.18 if beat > 0 else 0.0
    for k, (df, share, p) in enumerate(((-beat / 2, 0.55, pan - spread),
                                        (beat / 2, 0.45, pan + spread))):
        if beat == 0 and k == 1:
            break
        a = amp * (share if beat > 0 else 1.0)
        fr = f + df
        if fr >= RATE / 2 * 0.95:
            continue
        p = min(max(p, 0.0), 1.0)
        gl = math.cos(p * math.pi / 2) * math.sqrt(2)
        gr = math.sin(p * math.pi / 2) * math.sqrt(2)
        phase = rng.uniform(0, 2 * math.pi)
        rot = cmath.exp(complex(-1.0 / (tau * RATE), 2 * math.pi * fr / RATE))
        osc = [0.0] * n
        z = cmath.exp(complex(0, phase)) * a
        for i in range(n):
            osc[i] = z.imag
            z *= rot
            if abs(z.imag) < 1e-7 and abs(z.real) < 1e-7:
                break
        if swell > 0:
            # Multiply by (1 - exp(-t/swell)): subtract a faster-decaying copy.
            rot2 = rot * math.exp(-1.0 / (swell * RATE))
            z = cmath.exp(complex(0, phase)) * a
            for i in range(n):
                osc[i] -= z.imag
                z *= rot2
                if abs(z.imag) < 1e-7 and abs(z.real) < 1e-7:
                    break
        for i in range(n):
            v = osc[i]
            left[start + i] += gl * v
            right[start + i] += gr * v


def add_mallet(left, right, start, mallet, gain, rng):
    decay, cutoff, level, _ = mallet
    n = min(int(decay * 8 * RATE), len(left) - start)
    alpha = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    for ch in (left, right):
        y = 0.0
        for i in range(n):
            y += alpha * (rng.gauss(0, 1) - y)
            ch[start + i] += gain * level * y * math.exp(-i / (decay * RATE)) * 3.0


def render(name):
    duration, strikes = SOUNDS[name]
    rng = random.Random(name)
    n = int(duration * RATE)
    left = [0.0] * n
    right = [0.0] * n
    for t0, f0, modes, mallet, gain, pan in strikes:
        start = int(t0 * RATE)
        bl = [0.0] * n
        br = [0.0] * n
        for ratio, amp, tau, beat, swell in modes:
            add_mode_pair(bl, br, start, f0 * ratio, amp * gain, tau, beat, swell, pan, rng)
        add_mallet(bl, br, start, mallet, gain, rng)
        # A mallet is never infinitely hard: ramp each strike in.
        ramp = max(int(mallet[3] * RATE), 1)
        for i in range(ramp):
            w = 0.5 - 0.5 * math.cos(math.pi * i / ramp)
            bl[start + i] *= w
            br[start + i] *= w
        for i in range(start, n):
            left[i] += bl[i]
            right[i] += br[i]
    taper = int(TAPER_FRACTION * n)
    for i in range(taper):
        x = (i + 1) / taper
        w = 10 ** (-TAPER_DB * x * x / 20) * (1 - x ** 64)  # and exactly 0 at the end
        left[n - taper + i] *= w
        right[n - taper + i] *= w
    pk = audiolib.peak([left, right])
    g = 0.5 / pk
    return [[v * g for v in left], [v * g for v in right]]


def main():
    outdir = sys.argv[1]
    names = sys.argv[2:] or list(SOUNDS)
    for name in names:
        chans = render(name)
        audiolib.write_wav(os.path.join(outdir, name + ".dry.wav"), chans)
        print("synthesised", name)


if __name__ == "__main__":
    main()
