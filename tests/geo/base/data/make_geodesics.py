#!/usr/bin/env python3
"""Writes geodesics.csv: pairs of positions with the reference distances and
azimuths of GeographicLib's command-line tools (Debian package
geographiclib-tools):

  ellipsoid    GeodSolve -i                  (WGS 84)
  great circle GeodSolve -e R 0 -i           (sphere)
  rhumb line   RhumbSolve -e R 0 -i          (on the same sphere)

with R = 2.00016e7/pi m. The table comes in groups, each opened by a line
"# group NAME":

  random              pairs uniform on the sphere
  nearly east-west    long lines between latitudes 1e-12 .. 1e-2 degrees apart
  tiny latitude step  latitude differences of 1e-13 .. 1e-6 degrees, short and long lines
  near the poles      ends within 1e-5 .. 1 degree of a pole, on either side, and on it
  over a pole         geodesics between nearly opposite meridians, across a pole
  across 180          lines crossing the antimeridian either way
  pinned              a few lines worth naming (see PINNED)

A method that has no settled reference for a pair gets "nan" in both of its
fields: the ellipsoid for nearly antipodal pairs (central angle above
MAX_ANGLE degrees), where its iteration does not settle, and the great
circle for antipodal pairs, where every azimuth is a solution.

Within about a metre of a pole a rhumb line's end is more sensitive to the
last bit of its start latitude than a millimetre allows (the line winds
round the pole), so the ends near a pole keep 1e-5 degrees from it or lie on
it exactly.

A pole is a point, not a longitude. RhumbSolve treats a pole as a latitude a
little short of 90 degrees and answers a slanting line that winds round the
pole; the rhumb line to or from a pole is the meridian, so its reference is
taken with the other end's longitude moved onto that meridian.

The seeds are fixed, so the table is reproducible:

  python3 make_geodesics.py [count] > geodesics.csv
"""

import decimal
import math
import random
import subprocess
import sys

SEED = 20240611
MAX_ANGLE = 175.0
RADIUS = 2.00016e7 / math.pi
GROUP_SIZE = 200

PINNED = [
    # 5,000 km along a parallel, latitudes 5e-6 degrees apart.
    (60.0, 0.0, 60.000005, 90.0),
    # Half the equator, latitudes 1e-5 degrees apart.
    (0.0, 0.0, 0.00001, 180.0),
    (-45.0, -170.0, -45.0000000001, 170.0),
    # Pole to pole and pole to equator.
    (90.0, 0.0, -90.0, 0.0),
    (-90.0, 45.0, 90.0, -135.0),
    (0.0, 100.0, 90.0, 30.0),
    (12.5, -60.0, -90.0, 0.0),
]


def central_angle(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dl = math.radians(lon2 - lon1)
    c = math.sin(p1) * math.sin(p2) + math.cos(p1) * math.cos(p2) * math.cos(dl)
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def random_position(rng):
    lat = math.degrees(math.asin(rng.uniform(-1.0, 1.0)))
    lon = rng.uniform(-180.0, 180.0)
    return round(lat, 9), round(lon, 9)


def wrap(lon):
    return (lon + 180.0) % 360.0 - 180.0


def log_uniform(rng, low, high):
    return 10.0 ** rng.uniform(math.log10(low), math.log10(high))


def random_pairs(rng, count):
    pairs = []
    while len(pairs) < count:
        lat1, lon1 = random_position(rng)
        lat2, lon2 = random_position(rng)
        if central_angle(lat1, lon1, lat2, lon2) <= MAX_ANGLE:
            pairs.append((lat1, lon1, lat2, lon2))
    return pairs


def nearly_east_west(rng, count):
    pairs = []
    for _ in range(count):
        lat1 = rng.uniform(-85.0, 85.0)
        lat2 = lat1 + rng.choice((-1.0, 1.0)) * log_uniform(rng, 1e-12, 1e-2)
        lon1 = rng.uniform(-180.0, 180.0)
        dlon = rng.choice((-1.0, 1.0)) * rng.uniform(1.0, 179.5)
        pairs.append((lat1, lon1, lat2, wrap(lon1 + dlon)))
    return pairs


def tiny_latitude_step(rng, count):
    pairs = []
    for _ in range(count):
        lat1 = rng.uniform(-89.0, 89.0)
        lat2 = lat1 + rng.choice((-1.0, 1.0)) * log_uniform(rng, 1e-13, 1e-6)
        lon1 = rng.uniform(-180.0, 180.0)
        dlon = rng.choice((-1.0, 1.0)) * log_uniform(rng, 1e-6, 170.0)
        pairs.append((lat1, lon1, lat2, wrap(lon1 + dlon)))
    return pairs


def near_the_poles(rng, count):
    pairs = []
    for i in range(count):
        sign = rng.choice((-1.0, 1.0))
        lat1 = sign * (90.0 - log_uniform(rng, 1e-5, 1.0))
        kind = i % 4
        if kind == 0:  # both near the same pole
            lat2 = sign * (90.0 - log_uniform(rng, 1e-5, 1.0))
        elif kind == 1:  # from near a pole to anywhere
            lat2 = math.degrees(math.asin(rng.uniform(-1.0, 1.0)))
        elif kind == 2:  # near one pole to near the other
            lat2 = -sign * (90.0 - log_uniform(rng, 1e-5, 1.0))
        else:  # onto a pole
            lat2 = rng.choice((-90.0, 90.0))
        lon1 = rng.uniform(-180.0, 180.0)
        lon2 = rng.uniform(-180.0, 180.0)
        pairs.append((lat1, lon1, lat2, lon2))
    return pairs


def over_a_pole(rng, count):
    pairs = []
    for _ in range(count):
        sign = rng.choice((-1.0, 1.0))
        lat1 = sign * rng.uniform(30.0, 89.9)
        lat2 = sign * rng.uniform(30.0, 89.9)
        lon1 = rng.uniform(-180.0, 180.0)
        lon2 = wrap(lon1 + 180.0 + rng.uniform(-5.0, 5.0))
        pairs.append((lat1, lon1, lat2, lon2))
    return pairs


def across_180(rng, count):
    pairs = []
    for i in range(count):
        lat1 = math.degrees(math.asin(rng.uniform(-0.99, 0.99)))
        if i % 2:
            lat2 = lat1 + rng.uniform(-1e-6, 1e-6)
        else:
            lat2 = math.degrees(math.asin(rng.uniform(-0.99, 0.99)))
        lon1 = 180.0 - log_uniform(rng, 1e-7, 30.0)
        lon2 = -180.0 + log_uniform(rng, 1e-7, 30.0)
        if rng.random() < 0.5:
            lon1, lon2 = lon2, lon1
        pairs.append((lat1, lon1, lat2, lon2))
    return pairs


def number(value):
    # The shortest digits that read back as the same double, without an
    # exponent (which the tools do not read).
    text = format(decimal.Decimal(repr(float(value))), "f")
    return text[:-2] if text.endswith(".0") else text


def run(command, lines):
    out = subprocess.run(command, input="".join(lines), capture_output=True, text=True, check=True)
    return [row.split() for row in out.stdout.splitlines()]


def rhumb_input(lat1, lon1, lat2, lon2):
    # The rhumb line to or from a pole is the meridian of the other end.
    if abs(lat2) == 90.0:
        lon2 = lon1
    elif abs(lat1) == 90.0:
        lon1 = lon2
    return (lat1, lon1, lat2, lon2)


def write_group(name, pairs, text):
    ellipsoid = run(["GeodSolve", "-i", "-p", "10"], [f"{text(a)} {text(b)} {text(c)} {text(d)}\n" for a, b, c, d in pairs])
    sphere = run(["GeodSolve", "-e", repr(RADIUS), "0", "-i", "-p", "10"],
                 [f"{text(a)} {text(b)} {text(c)} {text(d)}\n" for a, b, c, d in pairs])
    rhumb = run(["RhumbSolve", "-e", repr(RADIUS), "0", "-i", "-p", "10"],
                [" ".join(text(v) for v in rhumb_input(*p)) + "\n" for p in pairs])
    if name != "random":
        print(f"# group {name}")
    for (lat1, lon1, lat2, lon2), e, s, r in zip(pairs, ellipsoid, sphere, rhumb):
        angle = central_angle(lat1, lon1, lat2, lon2)
        e_s12, e_azi = (e[2], e[0]) if angle <= MAX_ANGLE else ("nan", "nan")
        s_s12, s_azi = (s[2], s[0]) if angle < 179.999 else ("nan", "nan")
        print(f"{text(lat1)},{text(lon1)},{text(lat2)},{text(lon2)},{e_s12},{e_azi},{s_s12},{s_azi},{r[1]},{r[0]}")


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    print("# lat1,lon1,lat2,lon2,ellipsoid_s12,ellipsoid_azi1,sphere_s12,sphere_azi1,rhumb_s12,rhumb_azi12")
    print(f"# made by make_geodesics.py with seed {SEED}; degrees and metres")
    write_group("random", random_pairs(random.Random(SEED), count), lambda v: f"{v:.9f}")
    groups = [
        ("nearly east-west", nearly_east_west),
        ("tiny latitude step", tiny_latitude_step),
        ("near the poles", near_the_poles),
        ("over a pole", over_a_pole),
        ("across 180", across_180),
    ]
    for k, (name, make) in enumerate(groups, start=1):
        write_group(name, make(random.Random(SEED + k), GROUP_SIZE), number)
    write_group("pinned", PINNED, number)


if __name__ == "__main__":
    main()
