#!/bin/sh
# Renders every resource image from its SVG source into resources/.
# svg/NAME.svg becomes resources/NAME; the extension of NAME picks the format. Every image
# but the window icon is also rendered at twice and three times its pixels per point as
# resources/BASE@2x.EXT and BASE@3x.EXT, which screens at those densities draw into the same
# points (layout reads the size of the file as named).
# Needs python3, rsvg-convert (librsvg2-bin), convert (imagemagick) and the
# DejaVu fonts (fonts-dejavu-core).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$here/../../../resources" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 -B "$here/make_svgs.py"

# render SVG ZOOM OUTPUT: the SVG at ZOOM times its size, in OUTPUT's format.
render() {
    rsvg-convert -f png -z "$2" -o "$tmp/page.png" "$1"
    case "$3" in
        *.jpg)
            # Opaque images: flatten, drop metadata, quality 85; 70 for the denser renderings,
            # whose smaller pixels hide what that costs, at half the bytes.
            quality=85
            [ "$2" = 1 ] || quality=70
            convert "$tmp/page.png" -background white -flatten -strip \
                -sampling-factor 4:2:0 -quality $quality "$3"
            ;;
        *.png)
            # Keep the alpha channel; no time chunks, so reruns give the same bytes.
            convert "$tmp/page.png" -strip \
                -define png:exclude-chunks=date,time "PNG32:$3"
            ;;
        *)
            echo "unknown image type: $3" >&2
            exit 1
            ;;
    esac
}

for src in "$here"/svg/*.svg; do
    name=$(basename "$src" .svg)
    render "$src" 1 "$out/$name"
    [ "$name" = icon.png ] && continue
    for zoom in 2 3; do
        render "$src" $zoom "$out/${name%.*}@${zoom}x.${name##*.}"
    done
done
echo "rendered $(ls "$here"/svg/*.svg | wc -l) images into $out"
"$here/render-icons.sh"
