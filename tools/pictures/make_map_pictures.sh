#!/usr/bin/env bash
# Draws the pictures the map view puts over the map, with an alpha channel,
# into res/png/ with ImageMagick:
#   252.png  the bookmark pin, 16 x 24 pixels; the needle's tip is the
#            bottom-left corner pixel's right neighbour (column 1, last row),
#            which the view places on the bookmarked position;
#   262.png  the home icon, 24 x 24 pixels, centred on the home position.
# The PNG files are committed; run this script again only after changing a
# drawing.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/png"
mkdir -p "$out"
convert_bin=convert
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert

ink='#303030'
red='#d23a2a'
darkred='#8c1c12'
blue='#2a6fdb'
darkblue='#1b4a94'
paper='#ffffff'
wood='#a0642a'

# The pin: a steel needle from the tip up to a red ball with a highlight.
"$convert_bin" -size 16x24 xc:none \
    -stroke "$ink" -strokewidth 2 -draw 'line 1,23 8,9' \
    -stroke "$darkred" -strokewidth 1 -fill "$red" -draw 'circle 9.5,6.5 9.5,1' \
    -stroke none -fill "$paper" -draw 'circle 7.5,4.5 7.5,3' \
    -define png:exclude-chunks=date,time "PNG32:$out/252.png"

# The home icon: a house with a blue roof, white walls, a door and a window.
"$convert_bin" -size 24x24 xc:none \
    -stroke "$ink" -strokewidth 1 -fill "$paper" -draw 'rectangle 5,11 18,21' \
    -fill "$blue" -stroke "$darkblue" -draw 'polygon 1,12 11.5,2 22,12' \
    -stroke "$ink" -fill "$wood" -draw 'rectangle 13,14 16,21' \
    -fill "$blue" -draw 'rectangle 7,14 10,17' \
    -define png:exclude-chunks=date,time "PNG32:$out/262.png"

echo "wrote $out/252.png and $out/262.png"
