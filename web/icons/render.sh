#!/bin/bash
# Renders the web app's icons from the app icon's drawing (needs librsvg2-bin, see
# `make assets-setup`); the results are committed, so building never needs the tool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg=$here/../../tools/assets/images/svg/icon.png.svg
for size in 192 512; do
  rsvg-convert -w $size -h $size "$svg" -o "$here/icon-$size.png"
done
