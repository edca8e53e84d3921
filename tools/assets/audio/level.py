#!/usr/bin/env python3
"""Sets the level of a 16-bit WAV file.

  level.py strike IN OUT DB   scale so that the loudest 400 ms window has RMS DB dBFS
  level.py rms IN OUT DB      scale so that the RMS of the whole file is DB dBFS
  level.py rms IN OUT DB CAP  the same, but lower if the loudest 400 ms would pass CAP dBFS
  level.py lufs IN OUT LUFS   scale so that the EBU R128 integrated loudness is LUFS
  level.py show IN...         print peak, whole-file RMS and strike RMS

The gain is refused (exit 1) when it would lift the peak above MAX_PEAK_DB, so
that no sound comes near full scale after MP3 or Vorbis encoding.
"""

import array
import ctypes
import math
import sys
import wave

import audiolib

MAX_PEAK_DB = -2.5


def load(path):
    with wave.open(path, "rb") as w:
        params = w.getparams()
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    return params, data


def measure(params, data):
    nch = params.nchannels
    pk = max(max(data), -min(data)) / 32768.0
    rms = math.sqrt(sum(v * v for v in data) / len(data)) / 32768.0
    # Strike RMS: loudest window, energy summed over channels per frame.
    win = int(audiolib.STRIKE_WINDOW_S * params.framerate)
    frames = len(data) // nch
    energy = [0] * frames
    for c in range(nch):
        ch = data[c::nch]
        for i in range(frames):
            energy[i] += ch[i] * ch[i]
    acc = sum(energy[:win])
    best = acc
    for i in range(win, frames):
        acc += energy[i] - energy[i - win]
        best = max(best, acc)
    strike = math.sqrt(best / (win * nch)) / 32768.0
    return pk, rms, strike


def integrated_lufs(params, data):
    """EBU R128 integrated loudness through Debian's libebur128 (libebur128-1), the same
    library the resource test measures the decoded files with."""
    lib = ctypes.CDLL("libebur128.so.1")
    lib.ebur128_init.restype = ctypes.c_void_p
    lib.ebur128_init.argtypes = [ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.ebur128_add_frames_short.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    lib.ebur128_loudness_global.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
    lib.ebur128_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    mode_i = (1 << 0) | (1 << 2)  # EBUR128_MODE_M | EBUR128_MODE_I
    st = ctypes.c_void_p(lib.ebur128_init(params.nchannels, params.framerate, mode_i))
    if not st.value:
        sys.exit("libebur128 could not start")
    buf = (ctypes.c_short * len(data)).from_buffer(data)
    lib.ebur128_add_frames_short(st, buf, len(data) // params.nchannels)
    out = ctypes.c_double()
    lib.ebur128_loudness_global(st, ctypes.byref(out))
    lib.ebur128_destroy(ctypes.byref(st))
    return out.value


def main():
    mode = sys.argv[1]
    if mode == "show":
        for path in sys.argv[2:]:
            pk, rms, strike = measure(*load(path))
            print(f"{path}: peak {audiolib.db(pk):6.2f} dBFS, rms {audiolib.db(rms):6.2f} dBFS, "
                  f"strike {audiolib.db(strike):6.2f} dBFS")
        return
    src, dst, target = sys.argv[2], sys.argv[3], float(sys.argv[4])
    params, data = load(src)
    pk, rms, strike = measure(params, data)
    if mode == "lufs":
        gain = 10 ** ((target - integrated_lufs(params, data)) / 20)
    else:
        have = strike if mode == "strike" else rms
        gain = 10 ** ((target - audiolib.db(have)) / 20)
    if mode == "rms" and len(sys.argv) > 5:
        # A sparse piece (a piano) reaches its average level only with loud moments.
        cap = float(sys.argv[5])
        gain = min(gain, 10 ** ((cap - audiolib.db(strike)) / 20))
    new_peak = audiolib.db(pk * gain)
    if new_peak > MAX_PEAK_DB:
        print(f"{src}: peak would be {new_peak:.2f} dBFS", file=sys.stderr)
        sys.exit(1)
    out = array.array("h", (int(round(v * gain)) for v in data))
    with wave.open(dst, "wb") as w:
        w.setparams(params)
        w.writeframes(out.tobytes())
    print(f"{dst}: gain {audiolib.db(gain):+.2f} dB, peak {new_peak:.2f} dBFS")


if __name__ == "__main__":
    main()
