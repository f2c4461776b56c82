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
# The pointer to the GPS directory, far beyond the file.
patch("full.jpg", "badoffset.jpg", "88250004000000010000", "8825000400000001 7fff".replace(" ", ""))
PY
