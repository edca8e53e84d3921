#!/bin/bash
# Regenerates every sound in resources/ from the sources in this folder:
#   gong1..8.mp3 and endgong.mp3   gongs.py (synthesis)
#   musik1..5.mp3 and .ogg         music.py (MIDI) + fluidsynth, waves.py for piece 4
#   de-1..64.mp3                   speak.sh (espeak-ng, calm.voice, intro_ssml.py)
#                                  from tools/assets/intros/de-N.txt
#
# Usage: make-all.sh [gongs] [music] [intros]     (no argument: all three)
#        SOUND_OUT=DIR make-all.sh ...              writes to DIR instead of resources/
# Then look at what came out: plot.sh DIR FILE... draws spectrograms and envelopes.
#
# Needs Debian's python3, sox, libsox-fmt-mp3, lame, vorbis-tools, fluidsynth,
# fluid-soundfont-gm and espeak-ng. The app never runs this; it ships the results.
#
# Levels (all measured on 16-bit PCM before encoding; see audiolib.py):
#   gongs and end gong  loudest 400 ms window at GONG_DB dBFS RMS
#   music               EBU R128 integrated loudness at MUSIC_LUFS, so that every gong, at
#                       the half volume a session rings it, stands at least 4 LU above it
#   voice               whole-recording RMS at VOICE_DB dBFS, well above the music
# level.py refuses any gain that would put a peak above -2.5 dBFS.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
RES="${SOUND_OUT:-$ROOT/resources}"   # SOUND_OUT: try a change without touching resources/
INTROS="$ROOT/tools/assets/intros"
SF2=/usr/share/sounds/sf2/FluidR3_GM.sf2
RATE=22050
GONG_DB=-16
MUSIC_LUFS=-33
VOICE_DB=-20
JOBS=$(nproc 2>/dev/null || echo 4)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$RES"
export LC_ALL=C.UTF-8
# sox -R everywhere: its dither then draws the same noise on every run, so that an
# unchanged source gives byte-identical files and regenerating leaves git quiet.

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(gongs music intros)

make_gongs() {
    local names="gong1 gong2 gong3 gong4 gong5 gong6 gong7 gong8 endgong"
    # One process per sound: the synthesis is plain Python.
    printf '%s\n' $names | xargs -P "$JOBS" -I{} python3 "$HERE/gongs.py" "$WORK" {}
    for g in $names; do
        # A little room around the gong; the padding gives the room's tail space.
        sox -R "$WORK/$g.dry.wav" "$WORK/$g.room.wav" pad 0 0.6 reverb 25 50 50 100 8 \
            fade h 0 -0 0.6
        python3 "$HERE/level.py" strike "$WORK/$g.room.wav" "$WORK/$g.wav" "$GONG_DB"
        lame --quiet -q 2 -b 96 "$WORK/$g.wav" "$RES/$g.mp3"
    done
}

render_midi() {  # MID OUT.wav
    # Raw floats: fluidsynth's own float WAV header is one that sox complains about.
    fluidsynth -ni -q -r "$RATE" -T raw -O float -g 0.5 -R 1 -C 1 \
        -o synth.reverb.room-size=0.75 -o synth.reverb.width=1.0 \
        -o synth.reverb.level=0.8 -o synth.reverb.damp=0.4 \
        -F "$2.f32" "$SF2" "$1"
    sox -R -t f32 -r "$RATE" -c 2 "$2.f32" -e floating-point "$2"
    rm -f "$2.f32"
}

make_music() {
    python3 "$HERE/music.py" "$WORK" > "$WORK/lengths.txt"
    python3 "$HERE/waves.py" "$WORK/waves.wav" 256
    for i in 1 2 3 4 5; do
        local len
        len=$(awk -v k="musik$i" '$1 == k { print $2 }' "$WORK/lengths.txt")
        render_midi "$WORK/musik$i.mid" "$WORK/musik$i.synth.wav"
        local src="$WORK/musik$i.synth.wav"
        if [ "$i" = 4 ]; then
            # The sea sits under the celesta and the pad.
            sox -R "$src" "$WORK/m4.norm.wav" gain -n -8
            sox -R -m -v 1.0 "$WORK/m4.norm.wav" -v 0.55 "$WORK/waves.wav" "$WORK/m4.mix.wav"
            src="$WORK/m4.mix.wav"
        fi
        # Gentle start and end, so that a repeat fades in from silence; no rumble. The
        # S-shaped fades leave and reach silence without a kink.
        sox -R "$src" -b 16 "$WORK/musik$i.shaped.wav" trim 0 "$len" highpass 35 \
            gain -n -6 fade h 4 -0 10
        python3 "$HERE/level.py" lufs "$WORK/musik$i.shaped.wav" "$WORK/musik$i.wav" "$MUSIC_LUFS"
        lame --quiet -q 2 -b 64 "$WORK/musik$i.wav" "$RES/musik$i.mp3"
        # A fixed stream serial keeps the file the same from one run to the next.
        oggenc -Q -q 1 -s "$i" -o "$RES/musik$i.ogg" "$WORK/musik$i.wav"
    done
}

make_intros() {
    # One copy of espeak-ng's data with the calm variant, shared by all days.
    export ESPEAK_HOME="$WORK/espeak"
    "$HERE/speak.sh" --prepare "$ESPEAK_HOME"
    # Only the days whose script exists; the others are named at the end.
    for d in $(seq 1 64); do
        [ -f "$INTROS/de-$d.txt" ] && echo "$d"
    done | xargs -r -P "$JOBS" -I{} "$HERE/speak.sh" "$INTROS/de-{}.txt" "$RES/de-{}.mp3" "$VOICE_DB"
    for d in $(seq 1 64); do
        [ -f "$INTROS/de-$d.txt" ] || echo "missing script: de-$d.txt" >&2
    done
    return 0
}

for s in "${stages[@]}"; do
    case "$s" in
        gongs) make_gongs ;;
        music) make_music ;;
        intros) make_intros ;;
        *) echo "unknown stage: $s" >&2; exit 2 ;;
    esac
done
