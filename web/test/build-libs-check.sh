#!/bin/bash
# web/build-libs.sh against an archive of the test's own (a flat deb-src index in a temporary
# folder, read through apt as Debian's is): a pin the archive no longer offers is built at the
# newest version of its upstream release that it offers, said in one line; a pin of a release
# it does not offer at all stops the build; the cache key follows what is built, not what is
# pinned; and a build found in the cache is found again without the archive.
# Prints one line per check; exits 0 when all pass, 1 when one fails.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
script=$here/../build-libs.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
check() {  # check STATUS WHAT [DETAIL]
  if [ "$1" = 0 ]; then
    echo "ok   $2"
    passes=$((passes + 1))
  else
    echo "FAIL $2${3:+: $3}"
    failures=$((failures + 1))
  fi
}

# An archive offering, as Debian's does after two security updates, only the newest versions.
archive() {  # archive FOLDER NAME=VERSION...
  local folder=$1
  shift
  mkdir -p "$folder"
  : >"$folder/Sources"
  for p in "$@"; do
    cat >>"$folder/Sources" <<EOF
Package: ${p%%=*}
Binary: ${p%%=*}
Version: ${p#*=}
Maintainer: Nobody <nobody@example.org>
Format: 3.0 (quilt)
Directory: .
Files:
 d41d8cd98f00b204e9800998ecf8427e 0 ${p%%=*}_${p#*=}.dsc

EOF
  done
  echo "deb-src [trusted=yes] file:$folder ./" >"$folder.list"
}
archive "$work/archive" freetype=2.12.1+dfsg-5+deb12u5 freetype=2.12.1+dfsg-5+deb12u6 \
  freetype=2.13.2+dfsg-1 sqlite3=3.40.1-2+deb12u2 libsdl2=2.26.5+dfsg-1
archive "$work/later" freetype=2.12.1+dfsg-5+deb12u7 sqlite3=3.40.1-2+deb12u2
pins() { printf '# pins of the test\n%s\n' "$@" >"$work/pins.txt"; }
run() {  # run SOURCES [--resolve]: standard output to $work/out, standard error to $work/said
  LUMIVARA_WEB_CACHE=$work/cache LUMIVARA_WEB_PINS=$work/pins.txt LUMIVARA_WEB_SOURCES=$1 \
    "$script" "${@:2}" >"$work/out" 2>"$work/said"
}
said() { grep -v "fetching the source packages' index" "$work/said"; }

# A fake pin: a freetype the archive no longer offers.
pins freetype=2.12.1+dfsg-5+deb12u4 sqlite3=3.40.1-2+deb12u2
run "$work/archive.list" --resolve
status=$?
check $status "a pin the archive no longer offers does not stop the build" "$(cat "$work/said")"
built=$(grep -v '^key ' "$work/out")
[ "$built" = $'freetype=2.12.1+dfsg-5+deb12u6\nsqlite3=3.40.1-2+deb12u2' ]
check $? "it builds the newest version of the same upstream release instead" "$built"
[ "$(said)" = "web libraries: freetype 2.12.1+dfsg-5+deb12u4 is no longer offered: building 2.12.1+dfsg-5+deb12u6 instead, the newest of 2.12.1+dfsg offered" ]
check $? "and says so in one line" "$(said)"
replaced=$(sed -n 's/^key //p' "$work/out")

# The key follows what is built: pinning the version built gives the same entry, and the
# archive's next update another one.
pins freetype=2.12.1+dfsg-5+deb12u6 sqlite3=3.40.1-2+deb12u2
run "$work/archive.list" --resolve
exact=$(sed -n 's/^key //p' "$work/out")
[ -n "$replaced" ] && [ "$replaced" = "$exact" ] && [ -z "$(said)" ]
check $? "the cache key is that of the versions built, not of the pins" "$replaced / $exact / $(said)"
pins freetype=2.12.1+dfsg-5+deb12u4 sqlite3=3.40.1-2+deb12u2
run "$work/later.list" --resolve
later=$(sed -n 's/^key //p' "$work/out")
[ -n "$later" ] && [ "$later" != "$replaced" ] && grep -q '^freetype=2.12.1+dfsg-5+deb12u7$' "$work/out"
check $? "another version built is another cache entry" "$later"

# A release the archive does not offer at all stops the build and names what it offers.
pins freetype=2.12.1+dfsg-5+deb12u4 libsdl2=2.24.0+dfsg-1
run "$work/archive.list" --resolve
status=$?
[ $status -ne 0 ] && grep -q "libsdl2 2.24.0+dfsg-1 is not offered, nor any other version of 2.24.0+dfsg; the archive offers: 2.26.5+dfsg-1" "$work/said"
check $? "a pin of a release the archive does not offer stops it and says what is offered" "$(said)"

# An entry in the cache (made here as a build would leave it) is found, and then found again
# with the archive gone.
pins freetype=2.12.1+dfsg-5+deb12u4 sqlite3=3.40.1-2+deb12u2
mkdir -p "$work/cache/$replaced/prefix"
touch "$work/cache/$replaced/complete"
run "$work/archive.list"
first=$(cat "$work/out")
rm -rf "$work/archive"
run "$work/archive.list"
second=$(cat "$work/out")
[ "$first" = "$work/cache/$replaced/prefix" ] && [ "$second" = "$first" ]
check $? "a build in the cache is found by what was built, and again without the archive" "$first / $second / $(said)"

echo "$passes passed, $failures failed"
[ $failures = 0 ]
