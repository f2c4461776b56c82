#!/usr/bin/env python3
"""Makes the photos with a damaged EXIF block from full.jpg (made by
make_photos.sh): each changes one field of the block's TIFF structure, found
by walking it, so the faults stay where they are meant to be when full.jpg
is made again. Run it in this folder; the outputs are committed.
"""
import os
import struct

os.chdir(os.path.dirname(os.path.abspath(__file__)))
data = bytearray(open("full.jpg", "rb").read())

# SOI, then segments up to the EXIF APP1.
pos = 2
while True:
    marker, length = data[pos + 1], struct.unpack(">H", data[pos + 2:pos + 4])[0]
    if marker == 0xE1 and data[pos + 4:pos + 10] == b"Exif\0\0":
        break
    pos += 2 + length
segment = pos  # the APP1 marker
tiff = pos + 10  # the TIFF structure, file offset
tiff_length = length - 8
assert data[tiff:tiff + 4] == b"MM\0*", "full.jpg is expected big-endian"


def u16(at):
    return struct.unpack(">H", data[tiff + at:tiff + at + 2])[0]


def u32(at):
    return struct.unpack(">I", data[tiff + at:tiff + at + 4])[0]


def entries(directory):
    """Offsets (in the TIFF structure) of the directory's entries by tag."""
    return {u16(directory + 2 + 12 * i): directory + 2 + 12 * i for i in range(u16(directory))}


ifd0 = u32(4)
exif = u32(entries(ifd0)[0x8769] + 8)
gps = u32(entries(ifd0)[0x8825] + 8)
gps_entries = entries(gps)


def write(name, patches, body=None):
    out = bytearray(data if body is None else body)
    for at, fmt, value in patches:
        struct.pack_into(fmt, out, tiff + at, value)
    open(name, "wb").write(out)


# The GPS directory claims 4095 entries; the segment holds a few.
write("entries.jpg", [(gps, ">H", 0x0FFF)])
# The first directory claims 65535 entries.
write("ifd0entries.jpg", [(ifd0, ">H", 0xFFFF)])
# The latitude's rationals start 8 bytes before the segment ends: the rest
# would be read from the quantisation table behind it.
write("pastsegment.jpg", [(gps_entries[2] + 8, ">I", tiff_length - 8)])
# The latitude claims 0x20000001 rationals: 8 times that wraps to 8 in 32 bits.
write("hugecount.jpg", [(gps_entries[2] + 4, ">I", 0x20000001)])
# The EXIF directory pointer leads back to the first directory.
write("loop.jpg", [(entries(ifd0)[0x8769] + 8, ">I", ifd0)])
# The GPS directory pointer leads to the EXIF directory.
write("gpsisexif.jpg", [(entries(ifd0)[0x8825] + 8, ">I", exif)])
# The chain behind the first directory leads back to it: no tag of ours is
# there, so the photo reads as full.jpg.
write("nextloop.jpg", [(ifd0 + 2 + 12 * u16(ifd0), ">I", ifd0)])
# The segment is 3 bytes shorter (the file is 582 bytes): the last value,
# the GPS date stamp, runs past its end.
last = max(u32(e + 8) + 11 for t, e in gps_entries.items() if t == 29)
assert tiff_length - 3 < last <= tiff_length, (last, tiff_length)
short = data[:tiff + tiff_length - 3] + data[tiff + tiff_length:]
struct.pack_into(">H", short, segment + 2, length - 3)
write("short.jpg", [], short)
# Little-endian ("II") with its first directory pointer past the end.
little = bytearray(data)
little[tiff:tiff + 8] = b"II*\0" + struct.pack("<I", 0x7FFFFFF0)
write("littlebadifd0.jpg", [], little)

# Pictures of other formats, named as photos, with the EXIF block of
# ifd0entries.jpg: the image library walks it there too.
ifd0_block = bytes(open("ifd0entries.jpg", "rb").read()[tiff:tiff + tiff_length])


def riff_chunk(kind, body):
    return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


# A 16 x 16 black WebP (lossless, as the image library writes it) whose
# extended header announces the EXIF chunk.
vp8x = bytes([0x08, 0, 0, 0]) + struct.pack("<I", 15)[:3] + struct.pack("<I", 15)[:3]
webp = (b"WEBP" + riff_chunk(b"VP8X", vp8x) + riff_chunk(b"VP8L", bytes.fromhex("2f0fc00300071011fd0f4444ff03")) +
        riff_chunk(b"EXIF", b"Exif\0\0" + ifd0_block))
open("exifinwebp.jpg", "wb").write(b"RIFF" + struct.pack("<I", len(webp)) + webp)

# A 2 x 2 RGB PSD (red, green / blue, white) with the block as its EXIF
# resource (1058).
resource = b"8BIM" + struct.pack(">H", 1058) + b"\0\0" + struct.pack(">I", len(ifd0_block)) + ifd0_block
resource += b"\0" * (len(ifd0_block) % 2)
psd = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, 2, 2, 8, 3) + struct.pack(">I", 0)
psd += struct.pack(">I", len(resource)) + resource + struct.pack(">I", 0) + struct.pack(">H", 0)
psd += bytes([255, 0, 0, 255]) + bytes([0, 255, 0, 255]) + bytes([0, 0, 255, 255])  # the planes
open("exifinpsd.jpg", "wb").write(psd)
