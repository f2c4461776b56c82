#!/usr/bin/env python3
"""Writes an 8-bit palette PNG that looks like a scanned map: areas of flat
colour, roads and contour-like lines, and sparse speckles of noise.

Usage: make_raster_picture.py OUT.png [WIDTH [HEIGHT]]   (default 10000 x 10000)
Standard library only; the same picture for the same size every time.
"""

import random
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    out = sys.argv[1]
    width = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    height = int(sys.argv[3]) if len(sys.argv) > 3 else width
    rng = random.Random(8)
    palette = [(255, 255, 255), (230, 240, 210), (200, 225, 180), (170, 210, 240), (250, 230, 200),
               (120, 120, 120), (40, 40, 40), (200, 60, 50), (90, 160, 90), (60, 100, 200),
               (180, 140, 100), (240, 200, 60), (150, 90, 160), (20, 120, 120), (250, 250, 180), (0, 0, 0)]
    # Flat areas: bands of rows share a template of coloured spans.
    templates = []
    for _ in range(64):
        row = bytearray()
        while len(row) < width:
            row += bytes([rng.randrange(5)]) * rng.randrange(40, 400)
        templates.append(row[:width])
    roads_x = [rng.randrange(width) for _ in range(width // 300)]
    roads_y = set(rng.randrange(height) for _ in range(height // 300))

    raw = zlib.compressobj(6)
    parts = []
    for y in range(height):
        row = bytearray(templates[(y // 137 + (y // 59) * 7) % 64])
        # Contour-like lines drifting across the band.
        for k in range(3):
            x = (y * (k + 2) + k * 997) % width
            row[x:x + 2] = b"\x0a\x0a"[:width - x]
        for x in roads_x:
            row[x:x + 4] = b"\x07\x07\x07\x07"[:width - x]
        if y in roads_y:
            row[:] = bytes([6]) * width
        for _ in range(width // 500):
            row[rng.randrange(width)] = rng.randrange(16)
        parts.append(raw.compress(b"\x00" + bytes(row)))
    parts.append(raw.flush())

    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)))
        f.write(chunk(b"PLTE", b"".join(bytes(c) for c in palette)))
        f.write(chunk(b"IDAT", b"".join(parts)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
