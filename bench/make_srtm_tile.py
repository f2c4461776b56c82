#!/usr/bin/env python3
"""Writes an SRTM3 height file of made-up relief for the relief shading
benchmark: make_srtm_tile.py DIR [NAME] writes DIR/NAME (default
N47E008.hgt), 1201 x 1201 big-endian 16-bit samples, row 0 in the north:
a Gaussian hill in the middle, a ridge and a valley across the tile and
some smaller hills, every few kilometres a change of slope to shade."""
import math
import os
import struct
import sys

SIZE = 1201


def height(row, col):
    x = col / (SIZE - 1)  # 0 west .. 1 east
    y = row / (SIZE - 1)  # 0 north .. 1 south
    h = 400.0
    h += 2200.0 * math.exp(-((x - 0.5) ** 2 + (y - 0.5) ** 2) / (2 * 0.08 ** 2))
    h += 700.0 * math.exp(-((y - 0.25 - 0.2 * x) ** 2) / (2 * 0.03 ** 2))
    h -= 250.0 * math.exp(-((x - 0.8 + 0.3 * y) ** 2) / (2 * 0.02 ** 2))
    h += 120.0 * math.sin(x * 37.0) * math.cos(y * 29.0)
    return int(round(h))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_srtm_tile.py DIR [NAME]")
    name = sys.argv[2] if len(sys.argv) == 3 else "N47E008.hgt"
    os.makedirs(sys.argv[1], exist_ok=True)
    with open(os.path.join(sys.argv[1], name), "wb") as out:
        for row in range(SIZE):
            out.write(struct.pack(">%dh" % SIZE, *(height(row, col) for col in range(SIZE))))


if __name__ == "__main__":
    main()
