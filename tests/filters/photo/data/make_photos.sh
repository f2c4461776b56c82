#!/bin/bash
# Makes the small photos the photo filter tests read: a grey 16x16 JPEG
# (ImageMagick) with GPS and capture tags written by exiftool, and copies
# with faults exiftool will not write, patched byte by byte. Run it in this
# folder; the outputs are committed.
#   needs: imagemagick, libimage-exiftool-perl, python3
set -euo pipefail
cd "$(dirname "$0")"

tags() {
    exiftool -q -overwrite_original "$@"
}

convert -size 16x16 xc:gray plain.jpg
convert -size 16x16 xc:gray plain.png

# Position, altitude below sea level, GPS time and the capture time with its
# offset. Without "#" exiftool writes the altitude reference 0.
cp plain.jpg full.jpg
tags -GPSLatitude=33.8568 -GPSLatitudeRef=S -GPSLongitude=151.2153 -GPSLongitudeRef=E \
    -GPSAltitude=12.5 '-GPSAltitudeRef#=1' -GPSDateStamp=2021:05:03 -GPSTimeStamp=13:07:59.6 \
    '-DateTimeOriginal=2019:07:14 10:00:00' -OffsetTimeOriginal=+02:00 full.jpg

# A capture time and no GPS tags at all.
cp plain.jpg nogps.jpg
tags '-DateTimeOriginal=2019:07:14 10:00:00' nogps.jpg

# A position and the capture time, no GPS time.
cp plain.jpg notime.jpg
tags -GPSLatitude=47.5 -GPSLatitudeRef=N -GPSLongitude=8.25 -GPSLongitudeRef=W \
    '-DateTimeOriginal=2019:07:14 10:00:00' notime.jpg

# A position and nothing else.
cp plain.jpg nodate.jpg
tags -GPSLatitude=47.5 -GPSLatitudeRef=N -GPSLongitude=8.25 -GPSLongitudeRef=E nodate.jpg

# Positions whose seconds exiftool rounds to 60: 47.3 N is written 47 17 60,
# 9.7 E 9 41 60, 13.45 S and W 13 26 60; the GPS time 13:07:60 stays so.
cp plain.jpg seconds60.jpg
tags -GPSLatitude=47.3 -GPSLatitudeRef=N -GPSLongitude=9.7 -GPSLongitudeRef=E \
    -GPSDateStamp=2021:05:03 -GPSTimeStamp=13:07:60 seconds60.jpg
cp plain.jpg seconds60southwest.jpg
tags -GPSLatitude=13.45 -GPSLatitudeRef=S -GPSLongitude=13.45 -GPSLongitudeRef=W seconds60southwest.jpg

# GPS times with a fraction of an hour or of a minute, written as the
# rationals they are: 12.5 h, 12 h 34.5 min, 23.9 h, 23 h 59.9 min.
for stamp in '12.5 0 0' '12 34.5 0' '23.9 0 0' '23 59.9 0'; do
    name="time$(echo "$stamp" | tr ' ' '-').jpg"
    cp plain.jpg "$name"
    tags -GPSLatitude=47.5 -GPSLatitudeRef=N -GPSLongitude=8.25 -GPSLongitudeRef=E \
        -GPSDateStamp=2021:05:03 "-GPSTimeStamp#=$stamp" "$name"
done

# GPS times that carry into the next day: a leap second at the end of a day,
# of a month and of a year, and seconds that round up to the next
# millisecond at midnight (149999/2500).
for stamp in '2021:05:03 23:59:60' '2021:05:31 23:59:60' '2020:12:31 23:59:60' '2021:05:03 23:59:59.9996'; do
    set -- $stamp
    name="carry$(echo "$1" | tr -d ':')-$(echo "$2" | tr ':' '-').jpg"
    cp plain.jpg "$name"
    tags -GPSLatitude=47.5 -GPSLatitudeRef=N -GPSLongitude=8.25 -GPSLongitudeRef=E \
        -GPSDateStamp="$1" "-GPSTimeStamp#=$(echo "$2" | tr ':' ' ')" "$name"
done

# Copies of full.jpg with one value changed in place.
python3 - <<'PY'
def patch(source, target, old, new):
    data = open(source, "rb").read()
    old = bytes.fromhex(old)
    new = bytes.fromhex(new)
    assert data.count(old) == 1, (target, data.count(old))
    open(target, "wb").write(data.replace(old, new))

# The latitude is 33/1 51/1 612/25 (big-endian rationals).
patch("full.jpg", "lat95.jpg", "00000021000000010000003300000001", "0000005f000000010000003300000001")
patch("full.jpg", "minutes60.jpg", "00000021000000010000003300000001", "00000021000000010000003c00000001")
patch("full.jpg", "zerodenominator.jpg", "0000026400000019", "0000026400000000")
# Seconds of 60.5 (121/2) in the latitude 47/1 17/1 60/1 or in the GPS time
# 13/1 7/1 60/1 of seconds60.jpg.
patch("seconds60.jpg", "latseconds60.5.jpg", "00000011000000010000003c00000001", "00000011000000010000007900000002")
patch("seconds60.jpg", "timeseconds60.5.jpg", "00000007000000010000003c00000001", "00000007000000010000007900000002")
# The pointer to the GPS directory, far beyond the file.
patch("full.jpg", "badoffset.jpg", "88250004000000010000", "8825000400000001 7fff".replace(" ", ""))
PY
