#!/bin/bash
# Speaks one introduction script.
#   speak.sh SCRIPT.txt OUT.mp3 VOICE_DB
#   speak.sh --prepare DIR       copies espeak-ng's data into DIR with calm.voice installed
#
# espeak-ng's German voice with the variant in calm.voice, slow, with long pauses
# (intro_ssml.py); then softened: the hiss of the sibilants and the buzz above
# 4.5 kHz turned down, a little warmth added, gently compressed so that no syllable
# jumps out, and set in a small, soft room. The whole recording is brought to
# VOICE_DB dBFS RMS and encoded as mono MP3 at 22050 Hz.
#
# ESPEAK_HOME may name a prepared copy (make-all.sh prepares one for all days);
# without it each call prepares its own.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --prepare ]; then
    # espeak-ng finds voice variants only inside its data folder.
    data=$(espeak-ng --version | sed -n 's/.*Data at: *//p')
    mkdir -p "$2"
    cp -r "$data" "$2/espeak-ng-data"
    cp "$HERE/calm.voice" "$2/espeak-ng-data/voices/!v/calm"
    exit 0
fi

src=$1 out=$2 level=$3
RATE=22050
SPEED=112      # words per minute; espeak-ng speaks 175 by default
WORD_GAP=2     # extra gap between words, in 10 ms units

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ -z "${ESPEAK_HOME:-}" ]; then
    ESPEAK_HOME=$tmp/espeak
    "$HERE/speak.sh" --prepare "$ESPEAK_HOME"
fi

python3 "$HERE/intro_ssml.py" "$src" > "$tmp/text.ssml"
espeak-ng --path="$ESPEAK_HOME" -v de+calm -s "$SPEED" -g "$WORD_GAP" -m \
    -f "$tmp/text.ssml" -w "$tmp/raw.wav"

# Headroom first: the filters overshoot espeak-ng's near-full-scale peaks. Then a
# 2:1 compressor above -30 dB keeps the syllables even, and a look-ahead limiter
# (attack 0.5 ms, 3 ms delay) takes off the plosive bursts, so that the recording
# can be loud enough to sit well above the music without a peak near full scale.
sox -R "$tmp/raw.wav" -r "$RATE" -b 16 "$tmp/soft.wav" \
    gain -6 highpass 80 lowpass 6500 treble -5 4500 0.6 equalizer 250 1.2q +2 \
    compand 0.01,0.2 6:-50,-50,-30,-30,0,-15 0 -30 0.01 \
    compand 0.0005,0.05 2:-24,-24,0,-22 0 -30 0.003 \
    pad 0.4 2.0 reverb 30 65 45 0 12 -4 remix - fade q 0.02 -0 1.2
python3 "$HERE/level.py" rms "$tmp/soft.wav" "$tmp/level.wav" "$level" > /dev/null
lame --quiet -q 2 -m m -b 40 "$tmp/level.wav" "$out"
