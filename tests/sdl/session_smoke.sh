#!/usr/bin/env bash
# Usage: session_smoke.sh LUMIVARA STORE
# What the session benchmark runs, briefly: the desktop app started straight into a session,
# offscreen, draws frames while its rings turn, reports them and ends cleanly.
set -u
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
rm -f "$2"
out=$("$1" --store "$2" --platform Android --bench-session 10,3,1 --idle-report 1500 --idle-from 500)
status=$?
echo "$out"
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
[[ $out =~ \"idleFrames\":[1-9] ]] || { echo "no frames drawn during the session"; exit 1; }
