#!/bin/bash
# Draws what a listener would hear, for checking generated sounds by eye:
#   plot.sh OUTDIR FILE...   writes OUTDIR/<name>.spectrogram.png (spectrogram, 90 dB range)
#                               and OUTDIR/<name>.env.png (peak and RMS envelope)
# Look for clicks (vertical lines through all frequencies, lone spikes in the
# envelope), clipping (red marks at the top of the envelope), hum (a steady line at
# 50, 60 or 100 Hz where no note is held) and abrupt ends (a cliff in the envelope).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
out=$1
shift
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for f in "$@"; do
    name=$(basename "$f")
    name=${name%.*}.${name##*.}
    sox -V1 "$f" -b 16 "$tmp/x.wav"
    sox -V1 "$tmp/x.wav" -n spectrogram -x 1200 -y 257 -z 90 -t "$name" -o "$out/$name.spectrogram.png"
    python3 "$HERE/envelope.py" "$tmp/x.wav" "$out/$name.env.png" 1200 200
done
