#!/usr/bin/env bash
# Draws the help window's icon, res/png/303.png: a white question mark on a
# blue disc, 32 x 32 pixels with an alpha channel, with ImageMagick. The PNG
# is committed; run this script again only after changing the drawing.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/png"
mkdir -p "$out"
convert_bin=convert
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert

"$convert_bin" -size 32x32 xc:none \
    -stroke '#1b4a94' -strokewidth 1 -fill '#2a6fdb' -draw 'circle 15.5,15.5 15.5,1' \
    -stroke none -fill '#ffffff' -font DejaVu-Sans-Bold -pointsize 24 -gravity center -annotate +0+1 '?' \
    -define png:exclude-chunks=date,time "PNG32:$out/303.png"
