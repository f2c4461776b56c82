#!/bin/bash
# Writes the true-colour sheet of bench/top50_quantize: a SIZE x SIZE picture
# of ImageMagick's seeded plasma (smooth shading of many colours, as a
# scanned or photographed map has) as DIR/colour.png and, through the
# program's map creator (top50_create), as the sheet DIR/colour.mph:
#
#   usage: make_quantize_sheet.sh BUILD_DIR DIR [SIZE]   (default 4000)
#   (BUILD_DIR: a Release build with -DKV_BUILD_BENCH=ON)
#   needs: imagemagick (convert)
#   then:  BUILD_DIR/bench/top50_quantize DIR/colour DIR/out 8
#          time convert DIR/colour.png -colors 256 DIR/out.png
set -euo pipefail
if [ $# -lt 2 ] || [[ "$1" == -* ]]; then
    echo "usage: make_quantize_sheet.sh BUILD_DIR DIR [SIZE]" >&2
    exit 2
fi
build=$1
dir=$2
size=${3:-4000}
mkdir -p "$dir"
convert -seed 4 -size "${size}x${size}" plasma:fractal -type TrueColor "PNG24:$dir/colour.png"
"$build/bench/top50_create" "$dir/colour.png" "$dir/colour"
echo "wrote $dir/colour.png, $dir/colour.mph and $dir/colour.mpr"
