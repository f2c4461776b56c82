#!/usr/bin/env python3
"""Writes the tile bodies of tests/fuzz/corpus/tiles/: real tiles of each
format a tile server sends, and bodies that harmed the image library behind
the tile decoder. The tile tests read them too. Run it from anywhere; the
outputs are committed.

- jpeg-exif-ifd0entries: the photo import's damaged photo whose first EXIF
  directory claims 65535 entries (the library's EXIF walk crashed on it).
- webp-exif-ifd0entries: a WebP with the same EXIF block in its EXIF chunk.
- ppm-claim: 19 bytes that claim a 16384 x 16384 picture.
- psd-claim: 172 bytes that claim a 16384 x 16384 RGBA picture (1 GB).
- png-claim, bmp-claim: web formats whose header claims 4096 x 4096 and
  2048 x 2048 in a few bytes.
- xpm, xpm-cut: a format tile servers never send, whole and cut short.
- webp-animated: an animation of two frames on a canvas larger than them.

Kept as they came, not written here (pictures that harmed the image library
or kept a decoder busy): progressive-exif-after-first-scan (EXIF after the
first scan of a progressive JPEG), jng-with-exif, progressive-5452-scans-1024
and progressive-504-scans-8192 (a tiny refinement scan repeated thousands and
hundreds of times), xpm-over-read, ppm-claims-16384; and pictures whose size
claims outrun their bytes: jpeg-padded-metadata-claims-16384 (metadata padding
before a JPEG of a few bytes of data), bmp-rle8-ends-at-once-16384 (runs that
end at once, padded), webp-lossless-padded-16384 (a padded lossless chunk),
png-100-ztxt-chunks-of-8MB (text chunks that inflate to 8 MB each) and
tiff-512-strips-one-deflate-strip-32768.
"""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
tests = os.path.dirname(os.path.dirname(here))
out_dir = os.path.join(tests, "fuzz", "corpus", "tiles")
photos = os.path.join(tests, "filters", "photo", "data")


def write(name, data):
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)  # 8-bit grey
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows)) +
            png_chunk(b"IEND", b""))


def bmp(width, height, rows):
    palette = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 0, 0, 2, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info + palette + rows


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def webp(*chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


os.makedirs(out_dir, exist_ok=True)

# Real tiles.
write("png-plain", png(2, 2, b"\x00\x00\xff\x00\xff\x00"))
write("bmp-plain", bmp(1, 1, b"\x01\x00\x00\x00"))
write("gif-plain", b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
      b"\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b")
write("jpeg-plain", open(os.path.join(photos, "plain.jpg"), "rb").read())
# 16 x 16 black, lossless and lossy, as the image library writes them.
vp8l = bytes.fromhex("2f0fc00300071011fd0f4444ff03")
vp8 = bytes.fromhex("3001009d012a1000100002003425a400037000fefbfd5000")
write("webp-plain", webp(riff_chunk(b"VP8L", vp8l)))
write("webp-lossy", webp(riff_chunk(b"VP8 ", vp8)))
# An animation of two frames of the lossless picture on a canvas of 20 x 18,
# the first at 2, 0.
canvas = bytes([0x12, 0, 0, 0]) + struct.pack("<I", 20 - 1)[:3] + struct.pack("<I", 18 - 1)[:3]
place = b"".join(struct.pack("<I", v)[:3] for v in (2 // 2, 0, 16 - 1, 16 - 1, 100)) + b"\0"
write("webp-animated", webp(riff_chunk(b"VP8X", canvas), riff_chunk(b"ANIM", bytes(6)),
                            riff_chunk(b"ANMF", place + riff_chunk(b"VP8L", vp8l)),
                            riff_chunk(b"ANMF", place + riff_chunk(b"VP8L", vp8l))))

# A damaged EXIF block, in a JPEG and in a WebP (made by make_damaged_photos.py).
for name, photo in (("jpeg-exif-ifd0entries", "ifd0entries.jpg"), ("webp-exif-ifd0entries", "exifinwebp.jpg")):
    write(name, open(os.path.join(photos, photo), "rb").read())

# Headers that claim far more than their bytes hold.
write("ppm-claim", b"P6\n16384 16384\n255\n")
psd = b"8BPS" + struct.pack(">H6xHIIHH", 1, 4, 16384, 16384, 8, 3) + struct.pack(">IIIH", 0, 0, 0, 0)
write("psd-claim", psd + bytes(172 - len(psd)))
write("png-claim", png(4096, 4096, b""))
write("bmp-claim", bmp(2048, 2048, b"\x01\x00\x00\x00"))

# A format tile servers never send.
xpm = b'/* XPM */\nstatic char *tile[] = {\n"2 1 2 1",\n"a c #000000",\n"b c #FFFFFF",\n"ab"};\n'
write("xpm", xpm)
write("xpm-cut", xpm[:xpm.index(b'"b c')] + b'"b c #FF')
