#!/usr/bin/env bash
# Draws the six routing-profile icons of the map status bar into
# res/png/254.png with ImageMagick: one strip of 6 pictures of 16 x 16 pixels
# side by side, in the order of "RoutingProfileType": 0 no routing (a straight
# line between two points), 1 car, 2 racing bike, 3 mountain bike, 4 city
# bike, 5 on foot. The PNG is committed; run this script again only after
# changing a drawing.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/png"
mkdir -p "$out"
convert_bin=convert
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert

ink='#303030'
red='#d23a2a'
blue='#2a6fdb'
green='#2f8f3a'
brown='#8a5a2b'
grey='#a0a0a0'

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# A bike: two wheels, a frame in the colour, handlebar and saddle.
bike() { # colour, file, extra drawing
    "$convert_bin" -size 16x16 xc:none -fill none -stroke "$ink" -strokewidth 1 \
        -draw 'circle 3.5,11.5 3.5,8.5' -draw 'circle 12.5,11.5 12.5,8.5' \
        -stroke "$1" -strokewidth 1.5 -draw 'polyline 3.5,11.5 6.5,6.5 11,6.5 12.5,11.5' \
        -draw 'line 6.5,6.5 8,11.5' -draw 'line 8,11.5 11,6.5' \
        -stroke "$ink" -strokewidth 1 -draw "$3" -draw 'line 5,4.5 8,4.5' \
        -define png:exclude-chunks=date,time "PNG32:$2"
}

# 0: no routing, a straight line between two points.
"$convert_bin" -size 16x16 xc:none -stroke "$grey" -strokewidth 1.5 -draw 'line 3,13 13,3' \
    -stroke "$ink" -strokewidth 1 -fill "$red" -draw 'circle 3,13 3,11' -draw 'circle 13,3 13,1' \
    -define png:exclude-chunks=date,time "PNG32:$tmp/0.png"
# 1: a car from the side.
"$convert_bin" -size 16x16 xc:none -stroke "$ink" -strokewidth 1 -fill "$blue" \
    -draw 'polygon 1,11 2,8 5,8 7,4 12,4 14,8 15,8 15,11' \
    -fill '#d8ecff' -draw 'polygon 7.5,5 11.5,5 13,8 6,8' \
    -fill "$ink" -draw 'circle 4.5,12 4.5,10.5' -draw 'circle 11.5,12 11.5,10.5' \
    -define png:exclude-chunks=date,time "PNG32:$tmp/1.png"
# 2: a racing bike, dropped handlebar.
bike "$red" "$tmp/2.png" 'polyline 11,6.5 12,3.5 13.5,4 13,5.5'
# 3: a mountain bike, straight handlebar, knobbly look.
bike "$green" "$tmp/3.png" 'polyline 11,6.5 11.5,3.5 14,3.5'
# 4: a city bike, swept handlebar and a basket.
bike "$brown" "$tmp/4.png" 'polyline 11,6.5 11.5,3.5 9.5,2.5'
# 5: on foot, a walking figure.
"$convert_bin" -size 16x16 xc:none -stroke "$ink" -strokewidth 1.5 -fill "$ink" \
    -draw 'circle 8.5,2.5 8.5,1.2' -draw 'line 8,5 7,10' -draw 'polyline 7,10 5,15' -draw 'polyline 7,10 10,12.5 10.5,15' \
    -draw 'polyline 4.5,8.5 7.7,5.5 10.5,8.5' \
    -define png:exclude-chunks=date,time "PNG32:$tmp/5.png"

"$convert_bin" "$tmp/0.png" "$tmp/1.png" "$tmp/2.png" "$tmp/3.png" "$tmp/4.png" "$tmp/5.png" +append \
    -define png:exclude-chunks=date,time "PNG32:$out/254.png"
echo "wrote $out/254.png"
