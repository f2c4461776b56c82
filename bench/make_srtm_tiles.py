#!/usr/bin/env python3
"""make_srtm_tiles.py DIR [N]: writes four SRTM height files (N × N samples,
default 1201) N47E008 .. N48E009 into DIR, each a plane rising 1 m a row
northwards and 2 m a column eastwards with a -50 m basin and a few voids, and
DIR/points.txt with 10,000 random "lon lat" lines over them (the input of
gdallocationinfo -valonly -geoloc for one tile: DIR/points_N47E008.txt)."""

import os
import random
import struct
import sys


def main():
    folder = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1201
    os.makedirs(folder, exist_ok=True)
    for lat in (47, 48):
        for lon in (8, 9):
            rows = []
            for i in range(n):
                row = []
                for j in range(n):
                    z = 100 + (n - 1 - i) + 2 * j
                    if (i - n // 2) ** 2 + (j - n // 2) ** 2 < (n // 20) ** 2:
                        z = -50
                    if (i * 31 + j * 17) % 9973 == 0:
                        z = -32768
                    row.append(z)
                rows.append(struct.pack(">%dh" % n, *row))
            with open(os.path.join(folder, "N%02dE%03d.hgt" % (lat, lon)), "wb") as f:
                f.write(b"".join(rows))
    rng = random.Random(1201)
    with open(os.path.join(folder, "points_N47E008.txt"), "w") as f:
        for _ in range(10000):
            f.write("%.7f %.7f\n" % (8 + rng.random() * 0.999, 47 + rng.random() * 0.999))


if __name__ == "__main__":
    main()
