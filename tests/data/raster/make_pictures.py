#!/usr/bin/env python3
"""Writes the pictures of the map import tests into this folder:

  bits1.png, bits4.png, bits8.png   palette pictures of 1, 4 and 8 bits (40 x 30)
  grey16.png                        16-bit grey (40 x 30)
  rgb16.bmp                         16 bits a pixel, 5 bits a channel (40 x 30)
  rgb24.png                         true colour (40 x 30)
  rgba32.png                        true colour with alpha (40 x 30)
  crosses.png                       200 x 150, white with black crosses at
                                    (20, 20), (180, 25), (30, 130), (170, 120)
  colours63.png                     true colour, 63 distinct colours (63 x 10)
  notapicture.png                   a text file with a picture's name

Standard library only; the same bytes every time.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CROSSES = [(20, 20), (180, 25), (30, 130), (170, 120)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(name, width, height, depth, colour_type, rows, palette=None):
    data = b"".join(b"\0" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def packed(values, bits):
    out = bytearray()
    per = 8 // bits
    for i in range(0, len(values), per):
        byte = 0
        for j in range(per):
            v = values[i + j] if i + j < len(values) else 0
            byte |= v << (8 - bits * (j + 1))
        out.append(byte)
    return bytes(out)


def bmp16(name, width, height):
    stride = (width * 2 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(struct.pack("<H", ((x % 32) << 10) | ((y % 32) << 5) | ((x + y) % 32)) for x in range(width))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 16, 0, len(rows), 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + info + rows)


def main():
    w, h = 40, 30
    png("bits1.png", w, h, 1, 3, [packed([(x // 4 + y // 4) % 2 for x in range(w)], 1) for y in range(h)],
        [(0, 0, 0), (255, 255, 255)])
    png("bits4.png", w, h, 4, 3, [packed([(x // 3) % 16 for x in range(w)], 4) for y in range(h)],
        [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(16)])
    png("bits8.png", w, h, 8, 3, [bytes((x + y * 3) % 200 for x in range(w)) for y in range(h)],
        [(i, (i * 7) % 256, 255 - i) for i in range(200)])
    png("grey16.png", w, h, 16, 0, [b"".join(struct.pack(">H", (x * 1600 + y * 40) % 65536) for x in range(w))
                                    for y in range(h)])
    bmp16("rgb16.bmp", w, h)
    png("rgb24.png", w, h, 8, 2, [bytes(v for x in range(w) for v in (x * 6, y * 8, 128)) for y in range(h)])
    png("rgba32.png", w, h, 8, 6, [bytes(v for x in range(w) for v in (x * 6, y * 8, 128, (x * 9) % 256))
                                   for y in range(h)])
    cw, ch = 200, 150
    rows = []
    for y in range(ch):
        row = bytearray(b"\xff" * (cw * 3))
        for (cx, cy) in CROSSES:
            for x in range(cw):
                if (y == cy and abs(x - cx) <= 6) or (x == cx and abs(y - cy) <= 6):
                    row[3 * x:3 * x + 3] = b"\0\0\0"
        rows.append(bytes(row))
    png("crosses.png", cw, ch, 8, 2, rows)
    png("colours63.png", 63, 10, 8, 2, [bytes(v for x in range(63) for v in ((x * 4) % 256, (x * 37) % 256, 255 - x))
                                        for y in range(10)])
    with open(os.path.join(HERE, "notapicture.png"), "w") as f:
        f.write("This is no picture.\n")


if __name__ == "__main__":
    main()
