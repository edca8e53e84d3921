#!/usr/bin/env python3
"""Composes the five music pieces as MIDI files for fluidsynth and the General MIDI
soundfont. Every choice that is not written out below comes from a random
generator with a fixed seed, so the same files come out every time.

  1 "Zurozeda Daruvadude"    drone: a warm pad on D and A under slow choir chords
  2 "Vud Ezu vo Vudezazudi"  slow piano in F major
  3 "Videzav Azarureriv"     string pad in E flat major, slow chords
  4 "Rozod Ovizedar"         sea waves (waves.py) with celesta and a soft pad
  5 "Vazod Irurazedaz"       flute melody in A minor over pad and harp

Usage: music.py OUTDIR     writes OUTDIR/musik<n>.mid and prints each piece's length.
"""

import os
import random
import sys

import midi

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def n(name):
    """'C4' is 60; accidentals 'b' and '#' follow the letter ('Eb3', 'F#4')."""
    pc = NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in "b#":
        pc += -1 if rest[0] == "b" else 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pc


def chord(names):
    return [n(x) for x in names.split()]


# Programs of the General MIDI set (numbered from 0).
PIANO, CELESTA, CHOIR, STRINGS, SLOW_STRINGS, HARP, FLUTE, WARM_PAD = 0, 8, 52, 48, 49, 46, 73, 89


def breathing(track, start, end, low, high, period):
    """Slow expression swells, so a held sound keeps living."""
    t = start
    up = True
    while t < end:
        t1 = min(t + period / 2, end)
        track.ramp(t, t1, 11, low if up else high, high if up else low, steps_per_beat=1)
        up = not up
        t = t1


# 1: drone -------------------------------------------------------------------
def piece1():
    bpm, length = 60, 262
    rng = random.Random(1)
    drone = midi.Track(0, WARM_PAD, volume=96, reverb=100)
    for p in chord("D2 A2 D3"):
        drone.note(0, length, p, 62)
    breathing(drone, 0, length, 88, 118, 26)
    choirs = [midi.Track(1, CHOIR, volume=78, reverb=110, pan=48),
              midi.Track(2, CHOIR, volume=78, reverb=110, pan=80)]
    voicings = ["A3 D4 E4", "F3 A3 D4", "G3 C4 E4", "F3 A3 E4", "G3 B3 E4", "A3 D4 F4",
                "G3 C4 D4", "A3 D4 E4", "Bb3 D4 F4", "A3 C4 E4", "G3 B3 D4", "F3 A3 D4",
                "A3 D4 E4"]
    t = 4.0
    for i, v in enumerate(voicings):
        tr = choirs[i % 2]
        dur = 24.0
        tr.ramp(t, t + 6, 11, 30, 112, 2)
        tr.ramp(t + dur - 7, t + dur, 11, 112, 30, 2)
        for p in chord(v):
            tr.note(t, dur, p, 52 + rng.randint(-4, 4))
        t += 19.0
    high = midi.Track(3, SLOW_STRINGS, volume=70, reverb=110)
    t = 30.0
    while t < length - 40:
        p = n(rng.choice(["A4", "D5", "E5", "C5", "F4"]))
        high.ramp(t, t + 5, 11, 20, 90, 2)
        high.ramp(t + 9, t + 14, 11, 90, 10, 2)
        high.note(t, 14, p, 34)
        t += rng.choice([27, 31, 35])
    return bpm, length, [drone] + choirs + [high]


# 2: slow piano --------------------------------------------------------------
PIANO_CHORDS = {
    "F": ("F", ["F", "A", "C"]), "Am": ("A", ["A", "C", "E"]), "Dm": ("D", ["D", "F", "A"]),
    "Bb": ("Bb", ["Bb", "D", "F"]), "C": ("C", ["C", "E", "G"]), "Gm": ("G", ["G", "Bb", "D"]),
    "Csus": ("C", ["C", "F", "G"]), "Bbmaj7": ("Bb", ["Bb", "D", "F", "A"]),
}
F_MAJOR = [n(x + str(o)) for o in (4, 5) for x in ("C", "D", "E", "F", "G", "A", "Bb")] + [n("C6")]


def piece2():
    bpm = 48
    rng = random.Random(2)
    a = ["F", "Am", "Dm", "Bb", "F", "C", "Bb", "C"]
    b = ["Dm", "Am", "Bb", "F", "Gm", "Am", "Bbmaj7", "Csus"]
    form = a + b + a + ["Dm", "Am", "Bb", "F", "Gm", "C", "Bb", "Csus"] + a[:6] + ["Bbmaj7", "F"]
    lh = midi.Track(0, PIANO, volume=100, reverb=95, pan=56)
    rh = midi.Track(1, PIANO, volume=100, reverb=95, pan=72)
    prev = n("A4")
    for bar, name in enumerate(form):
        t = 1.0 + bar * 4.0  # a beat of silence, so the first chord is not cut by the fade-in
        root, tones = PIANO_CHORDS[name]
        last = bar == len(form) - 1
        for tr in (lh, rh):
            tr.cc(t + 0.05, 64, 127)
            tr.cc(t + 3.95 if not last else t + 11.0, 64, 0)
        r = n(root + "2")
        if r < n("D2"):
            r += 12
        fifth = r + 7
        third = [p for p in (n(x + "3") for x in tones) if p > fifth]
        tenth = third[0] if third else r + 16
        pattern = [(0.0, r, 40), (0.5, fifth, 30), (1.0, tenth, 28), (2.0, fifth, 26), (2.5, r + 12, 26)]
        if last:
            pattern = [(0.0, r, 38), (0.5, fifth, 28), (1.0, tenth, 26)]
        for off, p, v in pattern:
            lh.note(t + off, 4.0 - off if not last else 10.0, p, v + rng.randint(-2, 2))
        # Melody: chord tones on the strong beats, steps between them.
        chord_pcs = {n(x + "4") % 12 for x in tones}
        rhythm = rng.choice([[0, 1.5, 2, 3], [0, 2, 3], [0, 1, 2, 3.5], [0, 2.5], [0, 3]])
        if bar % 4 == 3 or last:
            rhythm = [0]  # breathe at the end of each phrase
        phrase_dyn = 44 + 6 * ((bar % 8) in (2, 3, 4, 5))
        for i, off in enumerate(rhythm):
            strong = off in (0, 2)
            cands = [p for p in F_MAJOR if abs(p - prev) <= 5]
            if strong:
                cands = [p for p in cands if p % 12 in chord_pcs] or [p for p in F_MAJOR if p % 12 in chord_pcs]
            cands.sort(key=lambda p: abs(p - prev) + rng.random() * 3)
            p = cands[0] if rng.random() < 0.6 else cands[min(1, len(cands) - 1)]
            if p == prev and len(cands) > 1:
                p = cands[1]
            end = rhythm[i + 1] if i + 1 < len(rhythm) else 4.0
            dur = (end - off) if not last else 10.0
            rh.note(t + off, dur, p, phrase_dyn + rng.randint(-4, 3) - (0 if strong else 6))
            if strong and off == 0 and rng.random() < 0.5:
                rh.note(t + off, dur, p - 12 if p - 12 > tenth else p, 24)  # a soft lower double
            prev = p
    length = 1.0 + len(form) * 4.0 + 8
    return bpm, length, [lh, rh]


# 3: string pad --------------------------------------------------------------
STRING_CHORDS = [
    "Eb G Bb", "C Eb G Bb", "Ab C Eb", "Bb Eb F", "G Bb Eb", "Ab C Eb G", "F Ab C Eb", "Bb D F",
    "C Eb G", "Ab C Eb", "Eb G Bb D", "Bb D F", "C Eb G", "G Bb D", "Ab C Eb F", "Bb D F Ab",
    "Eb G Bb", "Ab C Eb G", "Bb Eb F", "Eb G Bb",
]
STRING_BASS = ["Eb", "C", "Ab", "Bb", "G", "Ab", "F", "Bb", "C", "Ab", "Eb", "D", "C", "G", "F",
               "Bb", "Eb", "Ab", "Bb", "Eb"]


def voice_lead(prev, pcs, low, high):
    """Moves each voice to the nearest tone of the new chord, all tones covered."""
    options = [p for p in range(low, high + 1) if p % 12 in pcs]
    out = []
    for v in prev:
        best = min((p for p in options if p not in out), key=lambda p: abs(p - v))
        out.append(best)
    missing = [pc for pc in pcs if pc not in {p % 12 for p in out}]
    for pc in missing:
        # Replace the voice whose tone is doubled and closest to a missing tone.
        counts = {}
        for p in out:
            counts[p % 12] = counts.get(p % 12, 0) + 1
        dup = [i for i, p in enumerate(out) if counts[p % 12] > 1]
        if not dup:
            break
        i = dup[0]
        out[i] = min((p for p in options if p % 12 == pc), key=lambda p: abs(p - out[i]))
    return sorted(out)


def piece3():
    bpm = 60
    rng = random.Random(3)
    step, hold = 12.0, 14.5
    upper = midi.Track(0, SLOW_STRINGS, volume=100, reverb=110, pan=70)
    bass = midi.Track(1, STRINGS, volume=82, reverb=100, pan=52)
    pad = midi.Track(2, WARM_PAD, volume=62, reverb=100)
    voices = [n("G3"), n("Bb3"), n("Eb4"), n("G4")]
    t = 2.0
    for i, (c, bn) in enumerate(zip(STRING_CHORDS, STRING_BASS)):
        pcs = [n(x + "4") % 12 for x in c.split()]
        voices = voice_lead(voices, pcs, n("F3"), n("C5"))
        last = i == len(STRING_CHORDS) - 1
        dur = hold if not last else 20.0
        for p in voices:
            upper.note(t, dur, p, 58 + rng.randint(-5, 5))
        b = n(bn + "2")
        if b < n("C2"):
            b += 12
        bass.note(t, dur, b, 52)
        for p in voices[:2]:
            pad.note(t, dur, p, 40)
        t += step
    length = t + 10
    breathing(upper, 0, length, 80, 118, 24)
    return bpm, length, [upper, bass, pad]


# 4: sea and celesta ---------------------------------------------------------
D_PENTA = [n(x) for x in ("D5", "E5", "F#5", "A5", "B5", "D6", "E6", "F#6", "A6")]


def piece4():
    bpm = 60
    rng = random.Random(4)
    length = 250.0
    bells = midi.Track(0, CELESTA, volume=72, reverb=127)
    pad = midi.Track(1, WARM_PAD, volume=66, reverb=110)
    t = 6.0
    while t < length - 14:
        k = rng.choice([1, 2, 2, 3, 4])
        start = rng.randrange(len(D_PENTA) - 2)
        idx = start
        for j in range(k):
            p = D_PENTA[min(max(idx, 0), len(D_PENTA) - 1)]
            bells.note(t + j * rng.choice([0.35, 0.5, 0.7]), 3.0, p, 30 + rng.randint(0, 14))
            idx += rng.choice([-2, -1, 1, 2])
        t += rng.uniform(6.0, 13.0)
    t = 0.0
    pads = ["D3 A3 E4", "G3 B3 D4", "D3 F#3 A3 E4", "B2 F#3 D4", "D3 A3 E4", "G3 D4 E4"]
    i = 0
    while t < length - 8:
        dur = min(34.0, length - 4 - t)
        pad.ramp(t, t + 8, 11, 20, 100, 1)
        pad.ramp(t + dur - 8, t + dur, 11, 100, 20, 1)
        for p in chord(pads[i % len(pads)]):
            pad.note(t, dur, p, 38)
        t += 30.0
        i += 1
    return bpm, length + 6, [bells, pad]


# 5: flute melody ------------------------------------------------------------
A_MINOR = [n(x) for x in ("G4", "A4", "C5", "D5", "E5", "G5", "A5", "C6", "D6")]
FLUTE_CHORDS = {"Am": "A3 C4 E4", "F": "F3 A3 C4", "C": "G3 C4 E4", "G": "G3 B3 D4",
                "Dm": "F3 A3 D4", "Em": "G3 B3 E4"}
FLUTE_ROOTS = {"Am": "A2", "F": "F2", "C": "C3", "G": "G2", "Dm": "D3", "Em": "E2"}
RHYTHMS = [[2, 1, 1, 4], [1.5, 0.5, 2, 4], [3, 1, 2, 2], [1, 1, 2, 4], [2, 2, 1, 1, 2], [4, 2, 2]]


def make_phrase(rng, start):
    """Four bars: two rhythm cells, a stepwise line, a long last note."""
    notes = []
    idx = start
    cells = [rng.choice(RHYTHMS), rng.choice(RHYTHMS)]
    for c, cell in enumerate(cells):
        for k, d in enumerate(cell):
            notes.append((A_MINOR[idx], d))
            idx = min(max(idx + rng.choice([-1, -1, 1, 1, 2, -2, 0]), 0), len(A_MINOR) - 2)
    # End on A or E so the phrase settles.
    last_p, last_d = notes[-1]
    settle = min((p for p in A_MINOR if p % 12 in (9, 4)), key=lambda p: abs(p - last_p))
    notes[-1] = (settle, last_d)
    return notes


def piece5():
    bpm = 66
    rng = random.Random(5)
    progression = ["Am", "F", "C", "G", "Am", "Dm", "Em", "Am", "F", "G", "Am", "Em"]
    flute = midi.Track(0, FLUTE, volume=88, reverb=100, pan=70)
    pad = midi.Track(1, WARM_PAD, volume=70, reverb=110, pan=58)
    harp = midi.Track(2, HARP, volume=70, reverb=110, pan=44)
    bass = midi.Track(3, SLOW_STRINGS, volume=66, reverb=100)
    flute.cc(0, 1, 12)
    themes = [make_phrase(rng, 3), make_phrase(rng, 5), make_phrase(rng, 2)]
    plan = [0, 1, 0, 2, None, 1, 0, 2, 0, None, 1, 0]  # which theme each phrase sings, None rests
    seg = 8.0  # one chord: two bars of 4/4
    t = 1.0
    chords_used = 0
    for ph in plan:
        for c in range(3):  # a phrase is two chords of song and one of breath
            name = progression[chords_used % len(progression)]
            ct = t + c * seg
            for p in chord(FLUTE_CHORDS[name]):
                pad.note(ct, seg + 1.0, p, 40)
            bass.note(ct, seg + 0.5, n(FLUTE_ROOTS[name]), 42)
            for j, p in enumerate(chord(FLUTE_CHORDS[name])):
                harp.note(ct + j * 0.5, 6.0, p + 12, 30 + rng.randint(0, 6))
            chords_used += 1
        if ph is not None:
            beat = t
            for p, d in themes[ph]:
                # Occasional ornament: a brief upper neighbour before a long note.
                if d >= 3 and rng.random() < 0.3:
                    up = min((q for q in A_MINOR if q > p), default=p)
                    flute.note(beat, 0.25, up, 50)
                    flute.note(beat + 0.25, d - 0.35, p, 58)
                else:
                    flute.note(beat, d - 0.1, p, 56 + rng.randint(-4, 4))
                beat += d
        t += 3 * seg
    # Close on A minor.
    for p in chord("A3 C4 E4"):
        pad.note(t, 14, p, 40)
    bass.note(t, 14, n("A2"), 42)
    flute.note(t + 1, 9, n("A4"), 52)
    length = t + 22
    breathing(pad, 0, length, 85, 115, 20)
    return bpm, length, [flute, pad, harp, bass]


PIECES = [piece1, piece2, piece3, piece4, piece5]


def main():
    outdir = sys.argv[1]
    for i, piece in enumerate(PIECES, start=1):
        bpm, length, tracks = piece()
        midi.write(os.path.join(outdir, f"musik{i}.mid"), tracks, bpm, length)
        print(f"musik{i} {length * 60 / bpm:.1f}")


if __name__ == "__main__":
    main()
