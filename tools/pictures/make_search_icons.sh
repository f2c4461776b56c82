#!/usr/bin/env bash
# Draws the pictures of the Garmin map search page into res/png/ with
# ImageMagick:
#   228.png  the category images: 21 pictures of 24 x 24 pixels side by side
#            on magenta (the transparent colour), a coloured tile with a sign
#            per category group (0, 1 and 4 are spare grey tiles);
#   229.png  17 x 17, show the reference position: a cross-hair;
#   230.png  16 x 16, take the reference from the map: a pin over an arrow;
#   231.png  16 x 16, the search buttons: a magnifying glass.
# The PNG files are committed; run this script again only after changing a
# drawing.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/png"
mkdir -p "$out"
convert_bin=convert
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ink='#303030'
blue='#2a6fdb'
red='#d23a2a'
font=DejaVu-Sans-Bold

# index colour sign
tiles=(
  "0 #9a9a9a ?"
  "1 #9a9a9a ?"
  "2 #8a5a2b ⌂"
  "3 #2f7d32 ↗"
  "4 #9a9a9a ?"
  "5 #505050 ★"
  "6 #c0392b Ψ"
  "7 #d35400 F"
  "8 #6c3483 ⌂"
  "9 #1f618d €"
  "10 #117a65 \$"
  "11 #a93226 ♫"
  "12 #27ae60 ☀"
  "13 #b9770e ♜"
  "14 #2471a3 ☎"
  "15 #e74c3c ✚"
  "16 #34495e ⇄"
  "17 #7f8c8d ⚙"
  "18 #95a5a6 …"
  "19 #1a5276 ⚓"
  "20 #196f3d ▲"
)
parts=()
for tile in "${tiles[@]}"; do
    read -r index colour sign <<<"$tile"
    "$convert_bin" -size 24x24 xc:'#ff00ff' +antialias \
        -fill "$colour" -stroke none -draw 'roundrectangle 1,1 22,22 4,4' \
        -fill white -font "$font" -pointsize 15 -gravity center -annotate +0+1 "$sign" \
        "PNG24:$work/$index.png"
    parts+=("$work/$index.png")
done
"$convert_bin" "${parts[@]}" +append -define png:exclude-chunks=date,time "PNG24:$out/228.png"

"$convert_bin" -size 17x17 xc:none -fill none \
    -stroke "$red" -strokewidth 1.5 -draw 'circle 8,8 8,3' \
    -stroke "$ink" -strokewidth 1 -draw 'line 8,0 8,5' -draw 'line 8,11 8,16' \
    -draw 'line 0,8 5,8' -draw 'line 11,8 16,8' \
    -define png:exclude-chunks=date,time "PNG32:$out/229.png"

"$convert_bin" -size 16x16 xc:none \
    -stroke "$ink" -strokewidth 1 -fill "$red" -draw 'circle 6,5 6,1' \
    -stroke "$ink" -strokewidth 1.5 -draw 'line 6,9 6,15' \
    -stroke "$blue" -strokewidth 2 -fill none -draw 'line 9,12 14,12' \
    -stroke none -fill "$blue" -draw 'polygon 9,9 9,15 6,12' \
    -define png:exclude-chunks=date,time "PNG32:$out/230.png"

"$convert_bin" -size 16x16 xc:none \
    -stroke "$ink" -strokewidth 2 -fill '#d6e6fb' -draw 'circle 6,6 6,1' \
    -stroke "$ink" -strokewidth 3 -draw 'line 10,10 14,14' \
    -define png:exclude-chunks=date,time "PNG32:$out/231.png"

echo "wrote $out/228.png .. $out/231.png"
