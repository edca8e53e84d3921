#!/bin/sh
# Prints name, size, type, alpha and byte size of every rendered image, for
# review, and the total size of all of them.
set -eu

res=$(cd "$(dirname "$0")/../../../resources" && pwd)
cd "$res"
for f in *.png *.jpg; do
    [ -e "$f" ] || continue
    set -- $(identify -format '%w %h %m %A %b' "$f")
    printf '%-26s %4s x %-4s %-4s alpha=%-5s %s\n' "$f" "$1" "$2" "$3" "$4" "$5"
done
du -ch ./*.png ./*.jpg | tail -n 1
