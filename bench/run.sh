#!/usr/bin/env bash
# Desktop app benchmark: time from process start to the first frame shown, next to a bare SDL
# program doing only that, and the CPU and frames of 10 s idle on the start screen; then frames,
# CPU and peak memory of a slowly turning ring and of a meditation session, each drawn only on
# visible change and, in the same run, by a naive loop redrawing every frame; and the session's
# peak memory with a 3-minute and a 30-minute music piece.
# Usage: bench/run.sh [BUILD_DIR]   (default build-bench; built with `cmake --preset bench`)
# BENCH_SECONDS sets the length of the measured part of the ring and session runs (default 60).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
app="$build/lumivara"
bare="$build/bench/bare-sdl-frame"
ring="$build/bench/ring-rotation"
make_music="$build/bench/make-music"
runs=${RUNS:-10}

for exe in "$app" "$bare" "$ring" "$make_music"; do
  [[ -x $exe ]] || { echo "missing $exe: build with cmake --preset bench" >&2; exit 2; }
done

# Without a display, run everything inside one virtual X server.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/settings.sqlite"

ms_now() { echo $(( $(date +%s%N) / 1000000 )); }

# Prints the median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Milliseconds from start to exit of one run of a command.
time_run() {
  local t0 t1
  t0=$(ms_now)
  "$@" >/dev/null 2>&1
  t1=$(ms_now)
  echo $(( t1 - t0 ))
}

# Warm the file cache and create the settings file, so every timed run starts alike.
"$app" --store "$store" --exit-after-first-frame
"$bare"

app_times=() bare_times=()
for _ in $(seq "$runs"); do
  bare_times+=("$(time_run "$bare")")
  app_times+=("$(time_run "$app" --store "$store" --exit-after-first-frame)")
done
app_ms=$(median "${app_times[@]}")
bare_ms=$(median "${bare_times[@]}")
ratio=$(awk -v a="$app_ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", a / b }')

echo "first frame, median of $runs runs (process start to exit after the frame is shown):"
echo "  lumivara        ${app_ms} ms   (runs: ${app_times[*]})"
echo "  bare-sdl-frame  ${bare_ms} ms   (runs: ${bare_times[*]})"
echo "  ratio           ${ratio}   (goal <= 1.5)"

# Idle: the start screen's fade-ins end within the first second; measure from 3 s to 13 s.
settle_s=3 idle_s=10
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$app" --store "$store" --idle-report $(( (settle_s + idle_s) * 1000 + 500 )) \
  --idle-from $(( settle_s * 1000 )) >"$work/idle.json" &
pid=$!
sleep "$settle_s"
c0=$(cpu_ticks "$pid"); t0=$(ms_now)
sleep "$idle_s"
c1=$(cpu_ticks "$pid"); t1=$(ms_now)
wait "$pid"
cpu=$(awk -v c=$(( c1 - c0 )) -v hz="$ticks" -v ms=$(( t1 - t0 )) \
  'BEGIN { printf "%.2f", 100 * (c / hz) / (ms / 1000) }')
frames=$(sed -n 's/.*"idleFrames":\([0-9]*\).*/\1/p' "$work/idle.json")
all=$(sed -n 's/.*"frames":\([0-9]*\).*/\1/p' "$work/idle.json")

echo "idle on the start screen, ${idle_s} s from ${settle_s} s after start:"
echo "  CPU             ${cpu} % of one core   (goal < 1 %; $(( c1 - c0 )) ticks of 1/${ticks} s)"
echo "  frames drawn    ${frames}   (goal 0; ${all} in all, the start screen's fade-ins included)"

# Long runs: measured for BENCH_SECONDS from 3 s after start, once the entry is over. The sound
# goes to SDL's dummy driver unless chosen otherwise; it takes the mix at the real rate.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
run_s=${BENCH_SECONDS:-60}
time_bin=/usr/bin/time
[[ -x $time_bin ]] || { echo "missing $time_bin (Debian package time)" >&2; exit 2; }

# measure NAME COMMAND...: runs the command with the idle report over the measured part; the
# report goes to NAME.json, GNU time's elapsed, user, system seconds and peak KiB to NAME.time.
measure() {
  local name=$1
  shift
  "$time_bin" -f '%e %U %S %M' -o "$work/$name.time" "$@" \
    --idle-report $(( (settle_s + run_s) * 1000 )) --idle-from $(( settle_s * 1000 )) \
    >"$work/$name.json" 2>"$work/$name.err" || {
    echo "$name failed:" >&2
    cat "$work/$name.err" >&2
    exit 1
  }
}
json() { sed -n "s/.*\"$2\":\([-0-9.]*\).*/\1/p" "$work/$1.json"; }
whole_cpu() { awk '{ printf "%.2f", $2 + $3 }' "$work/$1.time"; }
peak_mib() { awk '{ printf "%.1f", $4 / 1024 }' "$work/$1.time"; }
row() {
  printf '  %-26s %8s %9s %11s %10s\n' "$2" "$(json "$1" idleFrames)" "$(json "$1" idleCpuSeconds)" \
    "$(whole_cpu "$1")" "$(peak_mib "$1")"
}
header() {
  printf '  %-26s %8s %9s %11s %10s\n' loop frames "CPU s" "CPU s, all" "peak MiB"
}
ratios() {
  awk -v f1="$(json "$1" idleFrames)" -v f2="$(json "$2" idleFrames)" \
    -v c1="$(json "$1" idleCpuSeconds)" -v c2="$(json "$2" idleCpuSeconds)" \
    'function r(n, d) { return d > 0 ? sprintf("%.1f", n / d) : "-" }
     BEGIN { printf "  %-26s %8s %9s\n", "naive / on change", r(f2, f1), r(c2, c1) }'
}
echo "(frames and CPU s over ${run_s} s from ${settle_s} s after start; CPU s, all and peak memory:"
echo " the whole process, start-up included)"

# A ring turning once in ten minutes over the session backdrop.
measure ring "$ring" --store "$store"
measure ring-naive "$ring" --store "$store" --redraw-every-frame
echo "ring turning once in 10 minutes:"
header
row ring "frames on visible change"
row ring-naive "naive, every 16 ms"
ratios ring ring-naive

# The session screen: 10 minutes, 3 intermediate gongs, music on. Android plays the Ogg pieces,
# which the pieces made below replace.
session=(--store "$work/session.sqlite" --locale de_DE --platform Android --bench-session 10,3,1)
measure session "$app" "${session[@]}"
measure session-naive "$app" "${session[@]}" --redraw-every-frame
echo "meditation session, 10 minutes, 3 gongs, music on:"
header
row session "frames on visible change"
row session-naive "naive, every 16 ms"
ratios session session-naive
echo "  (goal: at least 10 times fewer frames and less CPU than the naive loop)"

# The same session over a copy of the resources whose first piece lasts 3 and then 30 minutes.
mkdir "$work/resources"
cp -R "$(cd "$here/../resources" && pwd)/." "$work/resources/"
"$make_music" "$work/3min.ogg" 180
"$make_music" "$work/30min.ogg" 1800
for m in 3min 30min; do
  cp "$work/$m.ogg" "$work/resources/musik1.ogg"
  measure "session-$m" "$app" "${session[@]}" --resources "$work/resources"
done
echo "meditation session, peak memory by the music's length:"
header
row session-3min "3-minute piece"
row session-30min "30-minute piece"
awk -v a="$(awk '{ print $4 }' "$work/session-3min.time")" \
  -v b="$(awk '{ print $4 }' "$work/session-30min.time")" \
  'BEGIN { printf "  30-minute minus 3-minute piece: %+.1f MiB (goal: no growth with the length)\n", (b - a) / 1024 }'
