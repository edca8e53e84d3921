#!/bin/bash
# Takes the README screenshots of the running desktop app: run under a virtual display,
# for example  xvfb-run -a -s "-screen 0 640x640x24" tools/screenshots.sh docs/screenshots
set -e
out=$1; mkdir -p "$out"
# A folder of its own: the window state is kept beside the store.
store=$(mktemp -d /tmp/shots-XXXX)/settings.sqlite
python3 - "$store" <<'PY'
import sqlite3,sys
db=sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE box_values(box TEXT, key TEXT, value, PRIMARY KEY(box,key)) WITHOUT ROWID")
import time
day=time.localtime().tm_mday
for k,v in [("tag",12),("maxArchiv",12),("gesamtMinuten",95),("tagImMonat",day),("dauer",10),("anzahl",2)]:
    db.execute("INSERT INTO box_values VALUES('settings',?,?)",(k,v))
db.commit()
PY
./build/lumivara --locale de_DE --store "$store" &
pid=$!
sleep 2
win=$(xdotool search --sync --name Lumivara | head -1)
shot() { sleep 1.2; import -window "$win" "$out/$1.png"; }
click() { xdotool mousemove --window "$win" $1 $2 click 1; }
shot menu
# The meditate entry, the archive button, back to the options and the start screen, then help.
click 160 390; shot meditation
click 240 15; shot archiv
click 25 30; sleep 0.5; xdotool key --window "$win" Escape; sleep 0.5
click 160 325; sleep 0.6; click 160 110; shot helpscreens
kill $pid
