#!/usr/bin/env bash
# Writes one small picture of every format the picture decoder reads, each
# by a writer of that format that is no part of this program, into this
# folder; the outputs are committed beside this script.
#   make_pictures.sh          writes them here
#   make_pictures.sh --check  writes them into a temporary folder and compares
#                             them with the committed ones, byte for byte
#   needs: imagemagick (6.9), netpbm (11), python3
#
# The pictures are of 16 x 8 pixels (but for Koala and DNG) in four
# quadrants, so that a picture turned upside down or mirrored shows:
#   colour: red top left, green top right, blue bottom left, white bottom right
#   grey:   0x20 top left, 0x60 top right, 0xA0 bottom left, 0xE0 bottom right
#   mono:   black top left, white elsewhere
# What writes each, and from which:
#   picture.bmp        ImageMagick, colour, 24 bits (BMP3)
#   picture.cut        python3 below, grey (Dr. Halo: no tool here writes it)
#   picture.dds        ImageMagick, colour, uncompressed
#   picture.dng        python3 below, a camera raw picture (DNG; no tool
#                      here writes one): 32 x 32 samples of 8 bits behind a
#                      red, green / green, blue colour filter, dark on the
#                      left, light on the right (the library's raw reader
#                      takes no picture of less than 22 rows or columns)
#   picture.exr        python3 below, colour, half floats (ImageMagick here
#                      has no OpenEXR writer)
#   picture.gif        ImageMagick, colour
#   picture.hdr        ImageMagick, colour (Radiance RGBE)
#   picture.ico        ImageMagick, colour
#   picture.lbm        netpbm ppmtoilbm, colour (IFF ILBM)
#   picture.jng        ImageMagick, colour
#   picture.jpg        ImageMagick, colour, quality 95
#   picture.j2k        ImageMagick (OpenJPEG), colour, JPEG 2000 codestream
#   picture.jp2        ImageMagick (OpenJPEG), colour, JPEG 2000 file
#   picture.koa        python3 below, C64 Koala (no tool here writes it):
#                      320 x 200 with C64 colours 2 (red) top left, 6 (blue)
#                      top right, 5 (green) bottom left, 1 (white) bottom
#                      right; 10,003 bytes, the format's only size
#   picture.mng        ImageMagick, colour
#   picture-ascii.pbm  ImageMagick, mono, P1
#   picture-raw.pbm    python3 below, mono, P4
#   picture-ascii.pgm  ImageMagick, grey, P2
#   picture-raw.pgm    python3 below, grey, P5
#   picture-ascii.ppm  ImageMagick, colour, P3
#   picture-raw.ppm    python3 below, colour, P6
#   picture.pcx        ImageMagick, colour
#   picture.pfm        ImageMagick, colour (portable float map)
#   picture.pict       netpbm ppmtopict, colour
#   picture.png        ImageMagick (libpng), colour, 24 bits
#   picture.psd        ImageMagick, colour
#   picture.ras        ImageMagick, colour (Sun raster)
#   picture.sgi        netpbm pnmtosgi, colour
#   picture.tga        netpbm ppmtotga, colour, run-length coded
#                      (ImageMagick here writes the rows top first but marks
#                      them as bottom first)
#   picture.tif        ImageMagick, colour, 24 bits
#   picture.wbmp       netpbm pbmtowbmp, mono
#   picture.webp       ImageMagick (libwebp), colour, lossless
#   picture.xbm        netpbm pbmtoxbm, mono
#   picture.xpm        netpbm ppmtoxpm, colour
# Not here: a Kodak PhotoCD picture, 768 x 512 and nearly 800 KB, which the
# test writes itself (EveryFormatTest.cpp); G3 fax and JPEG XR, which the
# image library as the decoder links it does not read (see there).
#
# The outputs are the same on every run with the same versions of the tools;
# another version of ImageMagick or netpbm may write other bytes, which
# --check then shows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

check=false
case "${1:-}" in
"") ;;
--check) check=true ;;
*)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

if ! convert -version 2>/dev/null | grep -q ImageMagick; then
    echo "$0: needs ImageMagick's convert" >&2
    exit 1
fi
for tool in ppmtoilbm ppmtopict pnmtosgi ppmtotga pbmtowbmp pbmtoxbm ppmtoxpm python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: needs $tool (netpbm, python3)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if $check; then
    out="$work/out"
    mkdir "$out"
else
    out="$here"
fi

# The three source pictures, and the formats whose layout is simple enough
# to write here from its published description.
python3 - "$work" "$out" <<'PY'
import struct
import sys

work, out = sys.argv[1], sys.argv[2]
W, H = 16, 8


def quadrant(x, y, values):
    return values[(y >= H // 2) * 2 + (x >= W // 2)]


RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)
colour = [[quadrant(x, y, (RED, GREEN, BLUE, WHITE)) for x in range(W)] for y in range(H)]
grey = [[quadrant(x, y, (0x20, 0x60, 0xA0, 0xE0)) for x in range(W)] for y in range(H)]
black = [[x < W // 2 and y < H // 2 for x in range(W)] for y in range(H)]


def write(folder, name, data):
    with open(f"{folder}/{name}", "wb") as f:
        f.write(data)


ppm = b"P6\n16 8\n255\n" + bytes(c for row in colour for pixel in row for c in pixel)
pgm = b"P5\n16 8\n255\n" + bytes(v for row in grey for v in row)
# A PBM's bit 1 is black, the first pixel in the high bit.
pbm = b"P4\n16 8\n" + bytes(
    sum(row[x + i] << (7 - i) for i in range(8)) for row in black for x in range(0, W, 8)
)
write(work, "colour.ppm", ppm)
write(work, "grey.pgm", pgm)
write(work, "mono.pbm", pbm)
write(out, "picture-raw.ppm", ppm)
write(out, "picture-raw.pgm", pgm)
write(out, "picture-raw.pbm", pbm)

# Dr. Halo CUT: width, height and a reserved word, little-endian; each row
# the count of its coded bytes (a word), then packets: a byte n below 0x80
# followed by n pixels, or 0x80 + n followed by one pixel repeated n times,
# and a zero byte at the row's end. The pixels are palette indices; without
# a palette file they are greys.
cut = struct.pack("<HHH", W, H, 0)
for row in grey:
    packets = bytes([0x80 | 8, row[0], 0x80 | 8, row[8], 0])
    cut += struct.pack("<H", len(packets)) + packets
write(out, "picture.cut", cut)

# C64 Koala: the load address 0x6000 (little-endian), 8000 bytes of
# multicolour bitmap in 8 x 8 cells (each cell 8 bytes, a byte a row, a
# pixel pair of two bits each, four wide pixels a byte), 1000 bytes of
# screen memory (colour of pair 01 in the high nibble, of pair 10 in the
# low one), 1000 bytes of colour memory (pair 11) and the background
# colour (pair 00). The picture is 40 x 25 cells of 160 x 200 wide pixels.
cells_wide, cells_high = 40, 25
bitmap = bytearray()
screen = bytearray()
for cy in range(cells_high):
    top = cy < 13
    for cx in range(cells_wide):
        left = cx < cells_wide // 2
        bitmap += bytes([0x55 if left else 0xAA]) * 8
        screen.append(0x26 if top else 0x51)
koala = struct.pack("<H", 0x6000) + bytes(bitmap) + bytes(screen) + bytes(1000) + bytes([0])
assert len(koala) == 10003
write(out, "picture.koa", koala)


# OpenEXR, one part of scan lines without compression: the magic number and
# version 2, the header's attributes (name, type, size, value) up to an empty
# name, the offset of each line's block, and the blocks: the line's y, the
# size of its data and the samples of each channel in turn, channels in the
# order of their names. Samples are half floats: 1.0 is 0x3C00.
def attribute(name, kind, value):
    return name.encode() + b"\0" + kind.encode() + b"\0" + struct.pack("<i", len(value)) + value


channels = b"".join(c.encode() + b"\0" + struct.pack("<iB3xii", 1, 0, 1, 1) for c in "BGR") + b"\0"
window = struct.pack("<iiii", 0, 0, W - 1, H - 1)
header = (
    struct.pack("<ii", 20000630, 2)
    + attribute("channels", "chlist", channels)
    + attribute("compression", "compression", b"\0")
    + attribute("dataWindow", "box2i", window)
    + attribute("displayWindow", "box2i", window)
    + attribute("lineOrder", "lineOrder", b"\0")
    + attribute("pixelAspectRatio", "float", struct.pack("<f", 1.0))
    + attribute("screenWindowCenter", "v2f", struct.pack("<ff", 0.0, 0.0))
    + attribute("screenWindowWidth", "float", struct.pack("<f", 1.0))
    + b"\0"
)
blocks = []
for y, row in enumerate(colour):
    data = b"".join(struct.pack("<e", pixel[c] / 255.0) for c in (2, 1, 0) for pixel in row)
    blocks.append(struct.pack("<ii", y, len(data)) + data)
at = len(header) + 8 * H
offsets = b""
for block in blocks:
    offsets += struct.pack("<Q", at)
    at += len(block)
write(out, "picture.exr", header + offsets + b"".join(blocks))

# DNG: a little-endian TIFF whose first directory is the raw picture: 8-bit
# samples without compression in one strip, behind a colour filter of the
# 2 x 2 pattern red, green / green, blue; the left half dark (16), the right
# half light (200), with black at 0 and white at 255, an identity colour
# matrix for daylight (D65) and a grey as the camera's neutral.
RW, RH = 32, 32
samples = bytes((16 if x < RW // 2 else 200) for y in range(RH) for x in range(RW))
make, model = b"Test\0", b"Quadrants\0"
BYTE, ASCII, SHORT, LONG, RATIONAL, SRATIONAL = 1, 2, 3, 4, 5, 10


def shorts(*values):
    return struct.pack("<%dH" % len(values), *values)


def longs(*values):
    return struct.pack("<%dI" % len(values), *values)


def rationals(pairs, form="<II"):
    return b"".join(struct.pack(form, n, d) for n, d in pairs)


# (tag, type, count, value), in the order of the tags; the strip's offset is
# set below, once the size of the values before it is known.
entries = [
    (254, LONG, 1, longs(0)),  # NewSubfileType: the full picture
    (256, LONG, 1, longs(RW)),  # ImageWidth
    (257, LONG, 1, longs(RH)),  # ImageLength
    (258, SHORT, 1, shorts(8)),  # BitsPerSample
    (259, SHORT, 1, shorts(1)),  # Compression: none
    (262, SHORT, 1, shorts(32803)),  # PhotometricInterpretation: colour filter array
    (271, ASCII, len(make), make),  # Make
    (272, ASCII, len(model), model),  # Model
    (273, LONG, 1, None),  # StripOffsets
    (274, SHORT, 1, shorts(1)),  # Orientation: top left
    (277, SHORT, 1, shorts(1)),  # SamplesPerPixel
    (278, LONG, 1, longs(RH)),  # RowsPerStrip
    (279, LONG, 1, longs(len(samples))),  # StripByteCounts
    (284, SHORT, 1, shorts(1)),  # PlanarConfiguration: chunky
    (33421, SHORT, 2, shorts(2, 2)),  # CFARepeatPatternDim
    (33422, BYTE, 4, bytes([0, 1, 1, 2])),  # CFAPattern: red, green, green, blue
    (50706, BYTE, 4, bytes([1, 4, 0, 0])),  # DNGVersion
    (50707, BYTE, 4, bytes([1, 1, 0, 0])),  # DNGBackwardVersion
    (50708, ASCII, len(model), model),  # UniqueCameraModel
    (50714, LONG, 1, longs(0)),  # BlackLevel
    (50717, LONG, 1, longs(255)),  # WhiteLevel
    (50721, SRATIONAL, 9, rationals([(1, 1) if i % 4 == 0 else (0, 1) for i in range(9)], "<ii")),  # ColorMatrix1
    (50728, RATIONAL, 3, rationals([(1, 1)] * 3)),  # AsShotNeutral
    (50778, SHORT, 1, shorts(21)),  # CalibrationIlluminant1: D65
]
directory = 8
extra = directory + 2 + 12 * len(entries) + 4
values = b""
strip = None
fields = b""
for tag, kind, count, value in entries:
    if value is None:
        value = bytes(4)
        strip = len(fields)
    if len(value) <= 4:
        fields += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
    else:
        fields += struct.pack("<HHII", tag, kind, count, extra + len(values))
        values += value + (b"\0" if len(value) % 2 else b"")
start = extra + len(values)
fields = fields[: strip + 8] + longs(start) + fields[strip + 12 :]
dng = b"II*\0" + longs(directory) + shorts(len(entries)) + fields + longs(0) + values + samples
write(out, "picture.dng", dng)
PY

from() {
    echo "$work/$1"
}

convert "$(from colour.ppm)" -strip BMP3:"$out/picture.bmp"
convert "$(from colour.ppm)" -strip -define dds:compression=none -define dds:mipmaps=0 "$out/picture.dds"
convert "$(from colour.ppm)" -strip "$out/picture.gif"
convert "$(from colour.ppm)" -strip "$out/picture.hdr"
convert "$(from colour.ppm)" -strip "$out/picture.ico"
ppmtoilbm -quiet "$(from colour.ppm)" >"$out/picture.lbm"
convert "$(from colour.ppm)" -strip -quality 95 "$out/picture.jng"
convert "$(from colour.ppm)" -strip -quality 95 "$out/picture.jpg"
convert "$(from colour.ppm)" -strip J2K:"$out/picture.j2k"
convert "$(from colour.ppm)" -strip JP2:"$out/picture.jp2"
convert "$(from colour.ppm)" -strip "$out/picture.mng"
convert "$(from mono.pbm)" -strip -compress none PBM:"$out/picture-ascii.pbm"
convert "$(from grey.pgm)" -strip -compress none PGM:"$out/picture-ascii.pgm"
convert "$(from colour.ppm)" -strip -compress none PPM:"$out/picture-ascii.ppm"
convert "$(from colour.ppm)" -strip "$out/picture.pcx"
convert "$(from colour.ppm)" -strip "$out/picture.pfm"
ppmtopict -quiet "$(from colour.ppm)" >"$out/picture.pict"
convert "$(from colour.ppm)" -strip -define png:exclude-chunks=date,time PNG24:"$out/picture.png"
convert "$(from colour.ppm)" -strip "$out/picture.psd"
convert "$(from colour.ppm)" -strip SUN:"$out/picture.ras"
pnmtosgi -quiet "$(from colour.ppm)" >"$out/picture.sgi"
ppmtotga -quiet -rgb <"$(from colour.ppm)" >"$out/picture.tga"
convert "$(from colour.ppm)" -strip -type TrueColor -compress none "$out/picture.tif"
pbmtowbmp -quiet "$(from mono.pbm)" >"$out/picture.wbmp"
convert "$(from colour.ppm)" -strip -define webp:lossless=true "$out/picture.webp"
pbmtoxbm -quiet -name picture "$(from mono.pbm)" >"$out/picture.xbm"
ppmtoxpm -quiet -name picture "$(from colour.ppm)" >"$out/picture.xpm"

if $check; then
    status=0
    for made in "$out"/*; do
        name=$(basename "$made")
        if ! cmp -s "$made" "$here/$name"; then
            echo "differs: $name"
            status=1
        fi
    done
    for committed in "$here"/picture*; do
        if [ ! -e "$out/$(basename "$committed")" ]; then
            echo "not made: $(basename "$committed")"
            status=1
        fi
    done
    [ $status = 0 ] && echo "all pictures are as committed"
    exit $status
fi
