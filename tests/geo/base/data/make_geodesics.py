#!/usr/bin/env python3
"""Writes geodesics.csv: random pairs of positions with the reference
distances and azimuths of GeographicLib's command-line tools
(Debian package geographiclib-tools):

  ellipsoid    GeodSolve -i                  (WGS 84)
  great circle GeodSolve -e R 0 -i           (sphere)
  rhumb line   RhumbSolve -e R 0 -i          (on the same sphere)

with R = 2.00016e7/pi m. Pairs are uniform on the sphere; nearly antipodal
pairs (central angle above MAX_ANGLE degrees) are left out, because the
ellipsoid solution needs a settled iteration there. The seed is fixed, so
the table is reproducible:

  python3 make_geodesics.py [count] > geodesics.csv
"""

import math
import random
import subprocess
import sys

SEED = 20240611
MAX_ANGLE = 175.0
RADIUS = 2.00016e7 / math.pi


def central_angle(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dl = math.radians(lon2 - lon1)
    c = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(dl)
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def random_position(rng):
    lat = math.degrees(math.asin(rng.uniform(-1.0, 1.0)))
    lon = rng.uniform(-180.0, 180.0)
    return round(lat, 9), round(lon, 9)


def run(command, lines):
    out = subprocess.run(command, input="".join(lines), capture_output=True, text=True, check=True)
    return [row.split() for row in out.stdout.splitlines()]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    rng = random.Random(SEED)
    pairs = []
    while len(pairs) < count:
        lat1, lon1 = random_position(rng)
        lat2, lon2 = random_position(rng)
        if central_angle(lat1, lon1, lat2, lon2) <= MAX_ANGLE:
            pairs.append((lat1, lon1, lat2, lon2))
    lines = [f"{a:.9f} {b:.9f} {c:.9f} {d:.9f}\n" for a, b, c, d in pairs]
    # GeodSolve -i: azi1 azi2 s12; RhumbSolve -i: azi12 s12 S12.
    ellipsoid = run(["GeodSolve", "-i", "-p", "10"], lines)
    sphere = run(["GeodSolve", "-e", repr(RADIUS), "0", "-i", "-p", "10"], lines)
    rhumb = run(["RhumbSolve", "-e", repr(RADIUS), "0", "-i", "-p", "10"], lines)
    print("# lat1,lon1,lat2,lon2,ellipsoid_s12,ellipsoid_azi1,sphere_s12,sphere_azi1,rhumb_s12,rhumb_azi12")
    print(f"# made by make_geodesics.py with seed {SEED}; degrees and metres")
    for (lat1, lon1, lat2, lon2), e, s, r in zip(pairs, ellipsoid, sphere, rhumb):
        print(f"{lat1:.9f},{lon1:.9f},{lat2:.9f},{lon2:.9f},{e[2]},{e[0]},{s[2]},{s[0]},{r[1]},{r[0]}")


if __name__ == "__main__":
    main()
