#!/bin/bash
# Writes a folder of geotagged photos for bench/photos_to_gpx: COUNT JPEGs of
# about 1 MB (noise, so that the compressed pixels fill the file), each with
# its own GPS position, altitude, GPS time and capture time written by exiftool.
#
#   usage: make_photo_set.sh DIR [COUNT]     (default 200)
#   needs: imagemagick, libimage-exiftool-perl
set -euo pipefail
if [ $# -lt 1 ] || [[ "$1" == -* ]]; then
    echo "usage: make_photo_set.sh DIR [COUNT]" >&2
    exit 2
fi
dir=$1
count=${2:-200}
mkdir -p "$dir"
base=$(mktemp --suffix=.jpg)
trap 'rm -f "$base" "$base.args"' EXIT
convert -seed 7 -size 1180x1180 xc:gray +noise Random -quality 92 "$base"
chmod 644 "$base"

# One exiftool process writes all photos: an argument file with -execute
# between the photos.
: > "$base.args"
for ((i = 0; i < count; i++)); do
    name=$(printf '%s/photo%04d.jpg' "$dir" "$i")
    cp "$base" "$name"
    lat=$(printf '%d.%04d' $((40 + i % 10)) $(((i * 37) % 10000)))
    lon=$(printf '%d.%04d' $((i % 170)) $(((i * 53) % 10000)))
    {
        echo "-q"
        echo "-overwrite_original"
        echo "-GPSLatitude=$lat"
        echo "-GPSLatitudeRef=$([ $((i % 2)) -eq 0 ] && echo N || echo S)"
        echo "-GPSLongitude=$lon"
        echo "-GPSLongitudeRef=$([ $((i % 3)) -eq 0 ] && echo W || echo E)"
        echo "-GPSAltitude=$((i * 7 % 3000)).5"
        echo "-GPSAltitudeRef#=$((i % 5 == 0 ? 1 : 0))"
        echo "-GPSDateStamp=2021:05:$(printf '%02d' $((1 + i % 28)))"
        echo "-GPSTimeStamp=$(printf '%02d:%02d:%02d' $((i % 24)) $((i % 60)) $((i * 7 % 60)))"
        echo "-DateTimeOriginal=2021:05:$(printf '%02d' $((1 + i % 28))) 10:00:00"
        echo "-OffsetTimeOriginal=+02:00"
        echo "$name"
        echo "-execute"
    } >> "$base.args"
done
exiftool -@ "$base.args" > /dev/null
