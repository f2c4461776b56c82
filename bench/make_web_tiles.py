#!/usr/bin/env python3
"""Writes a rectangle of web-map tiles for tile_mosaic_map and GDAL.

Usage: make_web_tiles.py DIR [ZOOM X0 Y0 ACROSS DOWN]   (default 12 2140 1430 20 20)

Each tile is DIR/<z>/<x>/<y>.png (256 x 256, RGB) with a world file <y>.pgw
in Web Mercator metres, so that gdalbuildvrt places it. The pixels draw a
map-like picture: smooth fields, a grid of roads and some noise, so that the
tiles compress about as real ones do.
"""

import math
import os
import random
import struct
import sys
import zlib

HALF = 20037508.342789244


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def tile(zoom, x, y, rng):
    rows = []
    for py in range(256):
        gy = y * 256 + py
        row = bytearray()
        for px in range(256):
            gx = x * 256 + px
            if gx % 97 < 3 or gy % 113 < 3:
                r, g, b = 250, 230, 160
            else:
                f = (math.sin(gx / 70.0) + math.cos(gy / 55.0)) * 20
                r, g, b = 200 + int(f), 220 - int(f / 2), 190
                if rng.random() < 0.02:
                    r, g, b = r - 30, g - 30, b - 30
            row += bytes((max(0, min(255, r)), max(0, min(255, g)), max(0, min(255, b))))
        rows.append(bytes(row))
    return png(256, 256, rows)


def main():
    if len(sys.argv) not in (2, 7):
        print(__doc__)
        return 2
    out = sys.argv[1]
    zoom, x0, y0, across, down = (int(v) for v in sys.argv[2:]) if len(sys.argv) == 7 else (12, 2140, 1430, 20, 20)
    rng = random.Random(1)
    size = 2 * HALF / (1 << zoom)
    for x in range(x0, x0 + across):
        folder = os.path.join(out, str(zoom), str(x))
        os.makedirs(folder, exist_ok=True)
        for y in range(y0, y0 + down):
            with open(os.path.join(folder, "%d.png" % y), "wb") as f:
                f.write(tile(zoom, x, y, rng))
            with open(os.path.join(folder, "%d.pgw" % y), "w") as f:
                pixel = size / 256
                f.write("%.10f\n0\n0\n%.10f\n%.10f\n%.10f\n" % (pixel, -pixel, -HALF + x * size + pixel / 2,
                                                                HALF - y * size - pixel / 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
