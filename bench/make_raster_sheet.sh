#!/bin/bash
# Writes the raster sheet of bench/raster_pan: a 20,000 x 20,000 picture that
# looks like a scanned map (make_raster_picture.py) as the sheet DIR/bench.mph
# through the program's map creator (top50_create), and the same picture as a
# GeoTIFF in 256 x 256 tiles with LZW for the comparison with GDAL:
#
#   usage: make_raster_sheet.sh BUILD_DIR DIR [SIZE]   (default 20000)
#   (BUILD_DIR: a Release build with -DKV_BUILD_BENCH=ON)
#   needs: python3, gdal-bin (gdal_translate)
#   then:  BUILD_DIR/bench/raster_pan DIR
#          time gdal_translate -q -srcwin X Y 1920 1080 DIR/bench.tif /tmp/out.tif
#   with X = (SIZE - 1920) / 2 and Y = (SIZE - 1080) / 2, the window raster_pan
#   draws first. The sheet and the GeoTIFF take about 20 MB for the default size.
set -euo pipefail
if [ $# -lt 2 ] || [[ "$1" == -* ]]; then
    echo "usage: make_raster_sheet.sh BUILD_DIR DIR [SIZE]" >&2
    exit 2
fi
build=$1
dir=$2
size=${3:-20000}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
python3 "$here/make_raster_picture.py" "$dir/bench.png" "$size" "$size"
"$build/bench/top50_create" "$dir/bench.png" "$dir/bench"
gdal_translate -q -of GTiff -co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 -co COMPRESS=LZW \
    "$dir/bench.png" "$dir/bench.tif"
rm -f "$dir/bench.png"
echo "wrote $dir/bench.mph, $dir/bench.mpr and $dir/bench.tif"
