#!/bin/sh
# Renders the launcher icon for the desktop's icon theme: svg/icon.png.svg at each size the
# package installs, into desktop/icons/SIZExSIZE/lumivara.png (the SVG itself is installed as
# the scalable one). Needs rsvg-convert (librsvg2-bin).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$here/../../../desktop" && pwd)/icons
for size in 48 64 128 256 512; do
    mkdir -p "$out/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" -f png -o "$out/${size}x${size}/lumivara.png" \
        "$here/svg/icon.png.svg"
done
echo "rendered the icon at 48 to 512 pixels into $out"
