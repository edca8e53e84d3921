"""A minimal Standard MIDI File writer (format 1), enough for the music pieces.

Times are given in beats (floats); the file runs at one tempo.
"""

import struct

TPB = 480  # ticks per beat


def _varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, channel, program, volume=100, reverb=80, chorus=0, pan=64):
        self.ch = channel
        self.events = []  # (tick, order, bytes); note-offs sort before note-ons
        self.program(0, program)
        self.cc(0, 7, volume)
        self.cc(0, 91, reverb)
        self.cc(0, 93, chorus)
        self.cc(0, 10, pan)
        self.cc(0, 11, 127)

    def _add(self, beat, order, data):
        self.events.append((int(round(beat * TPB)), order, bytes(data)))

    def program(self, beat, prog):
        self._add(beat, 0, [0xC0 | self.ch, prog])

    def cc(self, beat, num, val):
        self._add(beat, 1, [0xB0 | self.ch, num, max(0, min(127, int(round(val))))])

    def ramp(self, beat0, beat1, num, v0, v1, steps_per_beat=4):
        """A controller glide, e.g. expression swells."""
        steps = max(1, int((beat1 - beat0) * steps_per_beat))
        for i in range(steps + 1):
            self.cc(beat0 + (beat1 - beat0) * i / steps, num, v0 + (v1 - v0) * i / steps)

    def note(self, beat, dur, pitch, vel):
        vel = max(1, min(127, int(round(vel))))
        self._add(beat, 2, [0x90 | self.ch, pitch, vel])
        self._add(beat + dur, 0, [0x80 | self.ch, pitch, 0])

    def encode(self, end_tick):
        evs = sorted(self.events, key=lambda e: (e[0], e[1]))
        out = bytearray()
        now = 0
        for tick, _, data in evs:
            out += _varlen(tick - now) + data
            now = tick
        out += _varlen(max(0, end_tick - now)) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


def write(path, tracks, bpm, end_beat):
    """Writes the tracks; the file lasts until end_beat so that reverb tails render."""
    end_tick = int(end_beat * TPB)
    tempo = int(60_000_000 / bpm)
    meta = bytearray(_varlen(0) + b"\xff\x51\x03" + tempo.to_bytes(3, "big"))
    meta += _varlen(end_tick) + b"\xff\x2f\x00"
    chunks = [b"MTrk" + struct.pack(">I", len(meta)) + bytes(meta)]
    chunks += [t.encode(end_tick) for t in tracks]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TPB))
        for c in chunks:
            f.write(c)
