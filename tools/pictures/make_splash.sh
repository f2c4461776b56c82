#!/usr/bin/env bash
# Draws the splash picture (640 x 360 pixels with an alpha channel) into
# res/png/257.png with ImageMagick. The PNG file is committed; run this script
# again only after changing the drawing. The program writes its version line
# in white into the dark band at the bottom (from x 35, y 321).
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/png"
mkdir -p "$out"
convert_bin=convert
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

font=DejaVu-Sans
bold=DejaVu-Sans-Bold

# The card: a sky fading into pale green, rounded corners (transparent outside).
"$convert_bin" -size 640x360 gradient:'#4f8fd6'-'#dff0e4' "$work/sky.png"
"$convert_bin" -size 640x360 xc:none -fill white -draw 'roundrectangle 0,0 639,359 18,18' "$work/mask.png"

# Hills, a lake, a dashed route with waypoint flags, the name, the band.
"$convert_bin" "$work/sky.png" \
    -fill '#f4f1e0' -draw 'circle 520,80 548,80' \
    -fill '#9bbf8a' -draw 'polygon 0,250 90,180 170,215 260,150 350,205 430,160 520,200 640,140 640,300 0,300' \
    -fill '#6f9f5c' -draw 'polygon 0,275 120,220 230,255 330,215 450,250 560,225 640,245 640,300 0,300' \
    -fill '#7fb2d9' -draw 'ellipse 470,282 90,14 0,360' \
    -fill '#4a7d3c' -draw 'rectangle 0,290 640,300' \
    -fill none -stroke '#d2452f' -strokewidth 4 -draw 'stroke-dasharray 12 8 path "M 60,282 C 140,250 180,262 230,238 S 330,190 392,214 S 470,176 560,168"' \
    -stroke '#303030' -strokewidth 2 -draw 'line 60,282 60,256' -draw 'line 392,214 392,188' -draw 'line 560,168 560,142' \
    -stroke none -fill '#f0c020' -draw 'polygon 60,256 80,262 60,268' -draw 'polygon 392,188 412,194 392,200' \
    -fill '#d23a2a' -draw 'polygon 560,142 580,148 560,154' \
    -fill '#1c3553' -draw 'rectangle 0,300 640,360' \
    -fill '#f0c020' -draw 'rectangle 0,300 640,303' \
    -font "$bold" -pointsize 54 -fill '#00000050' -annotate +37+83 'Korvalinde' \
    -fill white -annotate +34+80 'Korvalinde' \
    -font "$font" -pointsize 19 -fill '#10263f' -annotate +37+112 'Tour planner and offline maps' \
    -font "$font" -pointsize 13 -fill '#c9d6e6' -annotate +520+345 'by Quarbel' \
    "$work/picture.png"

"$convert_bin" "$work/picture.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
    -define png:exclude-chunks=date,time "PNG32:$out/257.png"
echo "wrote $out/257.png"
