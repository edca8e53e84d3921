"""Small helpers shared by the sound generators: WAV output and level measurement.

Standard library only, so that the sounds can be regenerated on any machine with
Python 3, sox, lame, oggenc, fluidsynth and espeak-ng.
"""

import array
import math
import wave

RATE = 22050

# Loudness of a struck sound: the RMS of its loudest 400 ms window, over both
# channels. The resource test measures the same quantity on the decoded MP3.
STRIKE_WINDOW_S = 0.4


def db(x):
    return 20.0 * math.log10(max(x, 1e-12))


def strike_rms(channels, rate=RATE):
    """RMS (linear, full scale 1.0) of the loudest STRIKE_WINDOW_S window."""
    n = len(channels[0])
    win = int(STRIKE_WINDOW_S * rate)
    energy = [0.0] * n
    for ch in channels:
        for i, v in enumerate(ch):
            energy[i] += v * v
    best = 0.0
    acc = sum(energy[:win])
    best = acc
    for i in range(win, n):
        acc += energy[i] - energy[i - win]
        if acc > best:
            best = acc
    return math.sqrt(best / (win * len(channels)))


def peak(channels):
    return max(max(abs(v) for v in ch) for ch in channels)


def write_wav(path, channels, rate=RATE):
    """Write float channels (full scale 1.0) as 16-bit PCM."""
    n = len(channels[0])
    nch = len(channels)
    data = array.array("h", [0]) * (n * nch)
    for c, ch in enumerate(channels):
        for i, v in enumerate(ch):
            s = int(round(v * 32767.0))
            if s > 32767:
                s = 32767
            elif s < -32768:
                s = -32768
            data[i * nch + c] = s
    with wave.open(path, "wb") as w:
        w.setnchannels(nch)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def read_wav(path):
    """Read a 16-bit PCM WAV into float channels."""
    with wave.open(path, "rb") as w:
        nch = w.getnchannels()
        assert w.getsampwidth() == 2, path
        rate = w.getframerate()
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    chans = [[v / 32768.0 for v in data[c::nch]] for c in range(nch)]
    return chans, rate
