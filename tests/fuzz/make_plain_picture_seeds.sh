#!/usr/bin/env bash
# Writes the seeds of tests/fuzz/corpus/plain_pictures/: small JPEGs and PNGs
# of every kind the picture decoder's plain readers read, written by
# ImageMagick without the chunks that would send them to the image library,
# two pictures that harmed the library (from the tile seeds) and a PNG of a
# hundred text chunks of 8 MB each (from the hostile test pictures). Run it
# from anywhere; the outputs are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/corpus/plain_pictures"
mkdir -p "$out"
plain=(-define png:exclude-chunks=bKGD,cHRM,gAMA,sRGB,iCCP,tEXt,zTXt,iTXt,tIME,pHYs,date +set date:create +set date:modify)
picture=(-size 19x13 -seed 7 plasma:red-blue)
convert "${picture[@]}" -quality 80 -sampling-factor 2x2 -strip jpeg:"$out/jpeg-420"
convert "${picture[@]}" -quality 90 -sampling-factor 1x1 -interlace JPEG -strip jpeg:"$out/jpeg-progressive-444"
convert "${picture[@]}" -colorspace Gray -quality 70 -strip jpeg:"$out/jpeg-grey"
convert "${picture[@]}" -define jpeg:restart-interval=1 -strip jpeg:"$out/jpeg-restarts"
convert "${picture[@]}" "${plain[@]}" png24:"$out/png-rgb"
convert "${picture[@]}" -colors 200 "${plain[@]}" png8:"$out/png-palette-8"
convert "${picture[@]}" -colors 12 -define png:bit-depth=4 "${plain[@]}" png8:"$out/png-palette-4"
convert "${picture[@]}" -colors 2 -define png:bit-depth=1 "${plain[@]}" png8:"$out/png-palette-1"
convert "${picture[@]}" -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 "${plain[@]}" png:"$out/png-grey"
cp "$here/corpus/tiles/progressive-exif-after-first-scan" "$here/corpus/tiles/png-claim" "$out/"
cp "$here/../data/hostile/png-100-ztxt-chunks-of-8MB.png" "$out/png-100-ztxt-chunks"
