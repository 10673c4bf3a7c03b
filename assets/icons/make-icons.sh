#!/bin/sh
# Renders the committed PNG and ICO files from their SVG sources.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert; run it after changing an SVG.
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 32 -h 32 tray-q.svg -o tray-q-32.png
for size in 32 48 128 256; do
  rsvg-convert -w $size -h $size drivewarden.svg -o drivewarden-$size.png
done
convert tray-q-32.png tray-q.ico
convert drivewarden-32.png drivewarden-48.png drivewarden-128.png drivewarden-256.png drivewarden.ico
