#!/usr/bin/env bash
# Desktop app benchmark: time from process start to the first present and to the exit after it,
# with the renderer the app chooses and with GL, next to a bare SDL program doing only that (with
# SDL's accelerated and its software renderer); the time a quit (SIGTERM) takes on the start
# screen and in a session, next to the bare program's; the CPU and frames of 10 s idle on the
# start screen; then frames, CPU and peak memory of a slowly turning ring and of a meditation
# session, each drawn only on visible change and, in the same run, by a naive loop redrawing
# every frame, and the session with GL; and the session's peak memory with a 3-minute and a
# 30-minute music piece.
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

# Microseconds since 1970, read by bash itself (no process is started for it).
us_now() { local t=$EPOCHREALTIME; echo "${t//[.,]/}"; }
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1000 }'; }

# Prints min/median/max of the numbers given.
spread() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s/%s/%s", v[1], m, v[NR] }'
}
median() { spread "$@" | cut -d/ -f2; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# start_run NAME COMMAND...: one run of a command that presents a frame, reports the moment it
# did ({"firstPresentEpochUs":T}) and exits; appends the ms from starting it to that present to
# NAME_present and to its exit to NAME_exit.
declare -A present exits
start_run() {
  local name=$1 t0 t1 out
  shift
  t0=$EPOCHREALTIME
  out=$("$@" 2>/dev/null)
  t1=$EPOCHREALTIME
  [[ $out =~ \"firstPresentEpochUs\":([0-9]+) ]] || { echo "$name printed no present" >&2; exit 1; }
  present[$name]+=" $(ms_between "${t0//[.,]/}" "${BASH_REMATCH[1]}")"
  exits[$name]+=" $(ms_between "${t0//[.,]/}" "${t1//[.,]/}")"
}

# Warm the file cache and create the settings file, so every timed run starts alike.
"$app" --store "$store" --exit-after-first-frame >/dev/null
"$bare" >/dev/null

for _ in $(seq "$runs"); do
  start_run bare "$bare"
  start_run bare-software "$bare" software
  start_run app "$app" --store "$store" --exit-after-first-frame
  start_run app-gl "$app" --store "$store" --exit-after-first-frame --renderer gl
done
renderer=$("$app" --store "$store" --idle-report 0 | sed -n 's/.*"renderer":"\([a-z]*\)".*/\1/p')

echo "start-up, min/median/max of $runs runs, ms from starting the process (the app chose the"
echo "${renderer} renderer by itself):"
printf '  %-30s %-20s %-20s\n' program "to the first present" "to its exit after it"
for name in app app-gl bare bare-software; do
  # shellcheck disable=SC2086
  printf '  %-30s %-20s %-20s\n' "$(case $name in
      app) echo "lumivara" ;; app-gl) echo "lumivara --renderer gl" ;;
      bare) echo "bare-sdl-frame" ;; bare-software) echo "bare-sdl-frame software" ;; esac)" \
    "$(spread ${present[$name]})" "$(spread ${exits[$name]})"
done
# shellcheck disable=SC2086
echo "  first present, lumivara / bare-sdl-frame: $(ratio "$(median ${present[app]})" \
  "$(median ${present[bare]})")   (goal <= 1.2)"

# Quitting: the process started, left alone for 3 s (a session's start, which decodes its gongs,
# is over by then), then SIGTERM (what closing the window asks too); ms from the signal until
# the process has ended.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
declare -A quits
quit_run() {
  local name=$1 pid t0 t1
  shift
  "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  t0=$EPOCHREALTIME
  kill -TERM "$pid"
  wait "$pid" || true
  t1=$EPOCHREALTIME
  quits[$name]+=" $(ms_between "${t0//[.,]/}" "${t1//[.,]/}")"
}
quit_runs=${QUIT_RUNS:-5}
for _ in $(seq "$quit_runs"); do
  quit_run start "$app" --store "$store"
  quit_run session "$app" --store "$work/quit.sqlite" --platform Android --bench-session 10,3,1
  quit_run start-gl "$app" --store "$store" --renderer gl
  quit_run bare "$bare" --wait
done
echo "quit on SIGTERM, min/median/max of $quit_runs runs, ms from the signal to the process's end:"
for name in start session start-gl bare; do
  # shellcheck disable=SC2086
  printf '  %-30s %s\n' "$(case $name in
      start) echo "lumivara, start screen" ;; session) echo "lumivara, in a session" ;;
      start-gl) echo "lumivara --renderer gl" ;; bare) echo "bare-sdl-frame --wait" ;; esac)" \
    "$(spread ${quits[$name]})"
done
echo "  (goal: lumivara within 50 ms, the session's leaving and save included)"

# Idle: the start screen's fade-ins end within the first second; measure from 3 s to 13 s.
settle_s=3 idle_s=10
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$app" --store "$store" --idle-report $(( (settle_s + idle_s) * 1000 + 500 )) \
  --idle-from $(( settle_s * 1000 )) >"$work/idle.json" &
pid=$!
sleep "$settle_s"
c0=$(cpu_ticks "$pid"); t0=$(us_now)
sleep "$idle_s"
c1=$(cpu_ticks "$pid"); t1=$(us_now)
wait "$pid"
cpu=$(awk -v c=$(( c1 - c0 )) -v hz="$ticks" -v ms=$(( (t1 - t0) / 1000 )) \
  'BEGIN { printf "%.2f", 100 * (c / hz) / (ms / 1000) }')
frames=$(sed -n 's/.*"idleFrames":\([0-9]*\).*/\1/p' "$work/idle.json")
all=$(sed -n 's/.*"frames":\([0-9]*\).*/\1/p' "$work/idle.json")

echo "idle on the start screen, ${idle_s} s from ${settle_s} s after start:"
echo "  CPU             ${cpu} % of one core   (goal < 1 %; $(( c1 - c0 )) ticks of 1/${ticks} s)"
echo "  frames drawn    ${frames}   (goal 0; ${all} in all, the start screen's fade-ins included)"

# Long runs: measured for BENCH_SECONDS from 3 s after start, once the entry is over. The sound
# goes to SDL's dummy driver unless chosen otherwise; it takes the mix at the real rate.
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
json() { sed -n "s/.*\"$2\":\"\{0,1\}\([-0-9.a-z]*\).*/\1/p" "$work/$1.json"; }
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
measure session-gl "$app" "${session[@]}" --renderer gl
echo "meditation session, 10 minutes, 3 gongs, music on (the app's own choice: $(json session renderer)):"
header
row session "frames on visible change"
row session-naive "naive, every 16 ms"
row session-gl "on change, --renderer gl"
ratios session session-naive
echo "  (goal: at least 10 times fewer frames and less CPU than the naive loop)"
awk -v c="$(json session idleCpuSeconds)" -v s="$run_s" -v m="$(peak_mib session)" \
  'BEGIN { printf "  on change: %.2f CPU s per minute, peak %.1f MiB (goal without a GPU: <= 0.5, < 40)\n", c * 60 / s, m }'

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
