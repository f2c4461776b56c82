#!/usr/bin/env bash
# relief_shading_gdal.sh DEM.hgt
# The outside figure for relief_shading --quality 0: the heights of the
# benchmark's 1920 x 1080 view (the tile's width across, its middle in the
# middle) resampled into a GeoTIFF, then the time of gdaldem hillshade on it
# (the sun of the shading: gdaldem's altitude 25 and azimuth 135).
set -euo pipefail
dem=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$dem")
lat=$((10#${name:1:2})); lon=$((10#${name:4:3}))
[[ ${name:0:1} == [Ss] ]] && lat=$((-lat))
[[ ${name:3:1} == [Ww] ]] && lon=$((-lon))
half=$(python3 -c "print(1080 / 1920 / 2)")
top=$(python3 -c "print($lat + 0.5 + $half)")
bottom=$(python3 -c "print($lat + 0.5 - $half)")
gdalwarp -q -te "$lon" "$bottom" "$((lon + 1))" "$top" -ts 1920 1080 -r cubic -ot Float32 "$dem" "$work/view.tif"
start=$(date +%s%N)
gdaldem hillshade -q -z 2 -alt 25 -az 135 -s 111120 "$work/view.tif" "$work/shade.tif"
end=$(date +%s%N)
echo "gdaldem hillshade: $(( (end - start) / 1000000 )) ms"
