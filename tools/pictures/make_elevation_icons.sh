#!/usr/bin/env bash
# Draws the four icons of the elevation pane's buttons, 16 x 16 pixels with an
# alpha channel, into res/png/ with ImageMagick:
#   281.png  smooth curves: a wavy profile line;
#   282.png  digital ground model: a shaded hill;
#   283.png  accumulated elevation gain: steps going up with an arrow;
#   284.png  gradient: a slope with its rise marked.
# The PNG files are committed; run this script again only after changing a
# drawing.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/png"
mkdir -p "$out"
convert_bin=convert
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert

ink='#303030'
blue='#2a6fdb'
green='#3c9a3c'
darkgreen='#21601f'
red='#d23a2a'

"$convert_bin" -size 16x16 xc:none -fill none \
    -stroke "$blue" -strokewidth 2 -draw 'bezier 1,12 5,1 9,15 14,4' \
    -define png:exclude-chunks=date,time "PNG32:$out/281.png"

"$convert_bin" -size 16x16 xc:none \
    -stroke "$darkgreen" -strokewidth 1 -fill "$green" -draw 'polygon 0,15 5,5 8,9 11,3 15,15' \
    -define png:exclude-chunks=date,time "PNG32:$out/282.png"

"$convert_bin" -size 16x16 xc:none -fill none \
    -stroke "$ink" -strokewidth 1 -draw 'polyline 1,14 5,14 5,10 9,10 9,6 13,6 13,14' \
    -stroke "$red" -strokewidth 2 -draw 'line 2,11 10,3' \
    -stroke none -fill "$red" -draw 'polygon 12,1 12,6 7,1' \
    -define png:exclude-chunks=date,time "PNG32:$out/283.png"

"$convert_bin" -size 16x16 xc:none -fill none \
    -stroke "$ink" -strokewidth 1 -draw 'line 1,14 14,14' \
    -stroke "$blue" -strokewidth 2 -draw 'line 1,14 14,3' \
    -stroke "$red" -strokewidth 1 -draw 'line 14,3 14,14' \
    -define png:exclude-chunks=date,time "PNG32:$out/284.png"

echo "wrote $out/281.png .. $out/284.png"
