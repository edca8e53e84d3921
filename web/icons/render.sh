#!/bin/bash
# Renders the web app's icons from the app icon's drawing (needs librsvg2-bin and python3, see
# `make assets-setup`); the results are committed, so building never needs the tool.
# icon-maskable-512.png is the same drawing for launchers that cut icons to their own shape: the
# background reaches every edge (no rounded tile) and the ring is drawn smaller, so that all of
# it lies in the middle circle of 80 % of the width that every such shape keeps.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg=$here/../../tools/assets/images/svg/icon.png.svg
for size in 32 192 512; do
  rsvg-convert -w $size -h $size "$svg" -o "$here/icon-$size.png"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$svg" "$tmp/maskable.svg" <<'PY'
import sys
src = open(sys.argv[1]).read()
# The tile's clip goes; what follows the background group (the ring and its dot) is scaled
# about the sun's centre, (128, 124) in the 256-unit drawing.
src = src.replace(' clip-path="url(#tile)"', "", 1)
head, sep, ring = src.partition("</g>\n")
ring, end, tail = ring.rpartition("</svg>")
out = (head + sep + '<g transform="translate(128 124) scale(0.84) translate(-128 -124)">' +
       ring + "</g>\n" + end + tail)
open(sys.argv[2], "w").write(out)
PY
rsvg-convert -w 512 -h 512 "$tmp/maskable.svg" -o "$here/icon-maskable-512.png"
