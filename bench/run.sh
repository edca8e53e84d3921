#!/usr/bin/env bash
# Desktop app benchmark: time from process start to the first frame shown, next to a bare SDL
# program doing only that, and the CPU and frames of 10 s idle on the start screen.
# Usage: bench/run.sh [BUILD_DIR]   (default build-bench; built with `cmake --preset bench`)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
app="$build/lumivara"
bare="$build/bench/bare-sdl-frame"
runs=${RUNS:-10}

for exe in "$app" "$bare"; do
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
