#!/usr/bin/env python3
"""Draws the level envelope of a 16-bit WAV as a PNG, for looking at sounds nobody
can listen to: clicks show as lone spikes of the peak line, clipping as a peak line
glued to 0 dB, an abrupt end as a cliff, hum as a floor that never falls.

Each pixel column covers an equal slice of time; the dark line is its peak level,
the light area its RMS level, on a scale from -80 to 0 dBFS. Grid lines every
10 dB (brighter at -20 and -40) and every 10 seconds.

Usage: envelope.py IN.wav OUT.png [WIDTH [HEIGHT]]
"""

import array
import math
import struct
import sys
import wave
import zlib

FLOOR_DB = -80.0


def png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    src, out = sys.argv[1], sys.argv[2]
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 1200
    height = int(sys.argv[4]) if len(sys.argv) > 4 else 240
    with wave.open(src, "rb") as w:
        nch, rate = w.getnchannels(), w.getframerate()
        assert w.getsampwidth() == 2, "16-bit WAV expected"
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    frames = len(data) // nch
    seconds = frames / rate

    def y_of(db):
        db = max(FLOOR_DB, min(0.0, db))
        return int(round((-db / -FLOOR_DB) * (height - 1)))

    img = [[(250, 250, 250)] * width for _ in range(height)]
    for db in range(-10, int(FLOOR_DB), -10):
        shade = (170, 170, 200) if db in (-20, -40) else (225, 225, 225)
        img[y_of(db)] = [shade] * width
    for s in range(10, int(seconds) + 1, 10):
        x = int(s / seconds * width)
        if x < width:
            for y in range(height):
                img[y][x] = (225, 225, 225)

    for x in range(width):
        a = x * frames // width * nch
        b = max((x + 1) * frames // width * nch, a + nch)
        block = data[a:b]
        if not block:
            continue
        peak = max(max(block), -min(block)) / 32768.0
        rms = math.sqrt(sum(v * v for v in block) / len(block)) / 32768.0
        yp = y_of(20 * math.log10(max(peak, 1e-9)))
        yr = y_of(20 * math.log10(max(rms, 1e-9)))
        for y in range(yr, height):
            img[y][x] = (120, 170, 230)
        for y in range(yp, min(yr + 1, height)):
            img[y][x] = (30, 60, 120)
        if peak >= 0.999:
            for y in range(0, 6):
                img[y][x] = (220, 30, 30)  # at full scale
    png(out, width, height, [[c for px in row for c in px] for row in img])


if __name__ == "__main__":
    main()
