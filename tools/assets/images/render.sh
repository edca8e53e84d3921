#!/bin/sh
# Renders every resource image from its SVG source into resources/.
# svg/NAME.svg becomes resources/NAME; the extension of NAME picks the format.
# Needs python3, rsvg-convert (librsvg2-bin), convert (imagemagick) and the
# DejaVu fonts (fonts-dejavu-core).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$here/../../../resources" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 -B "$here/make_svgs.py"

for src in "$here"/svg/*.svg; do
    name=$(basename "$src" .svg)
    rsvg-convert -f png -o "$tmp/page.png" "$src"
    case "$name" in
        *.jpg)
            # Opaque images: flatten, drop metadata, quality 85.
            convert "$tmp/page.png" -background white -flatten -strip \
                -sampling-factor 4:2:0 -quality 85 "$out/$name"
            ;;
        *.png)
            # Keep the alpha channel; no time chunks, so reruns give the same bytes.
            convert "$tmp/page.png" -strip \
                -define png:exclude-chunks=date,time "PNG32:$out/$name"
            ;;
        *)
            echo "unknown image type: $name" >&2
            exit 1
            ;;
    esac
done
echo "rendered $(ls "$here"/svg/*.svg | wc -l) images into $out"
"$here/render-icons.sh"
