#!/usr/bin/env python3
"""Makes an address map set for bench/garmin_address with Debian's mkgmap
(--route --net --index --housenumbers and the test style "address"): 50
cities in two countries over 16 tiles, 100 streets a city, 20 house numbers
a street (odd on one side, even on the other, 100,000 in all), two postcodes
a city and some restaurants. Writes OUT_FOLDER/gmapsupp.img, the map folder
OUT_FOLDER/folder (tiles, TDB, MDX and index image) and the query list
OUT_FOLDER/queries.txt: 40 addresses with a number, 10 streets without one,
10 postcodes and two text queries.

Usage: make_address_set.py OUT_FOLDER [CITIES] [STREETS] [NUMBERS]
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GARMIN = os.path.join(HERE, "..", "tests", "data", "garmin")
sys.path.insert(0, GARMIN)
from make_address_town import Osm  # noqa: E402

TILES = 16
NAMES = ["Ahorn", "Birken", "Eichen", "Linden", "Ulmen", "Tannen", "Buchen", "Erlen", "Weiden", "Kiefern"]
KINDS = ["weg", "strasse", "gasse", "allee", "ring", "platz", "steig", "damm", "pfad", "zeile"]


def city_name(c):
    return "Stadt%02d" % c


def street_name(s):
    # 100 distinct names of which none contains another.
    return "%s%s" % (NAMES[s % 10], KINDS[(s // 10) % 10])


def main():
    out = os.path.abspath(sys.argv[1])
    cities = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    streets = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    numbers = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="address_set_")
    tiles = [Osm(45.0 + (t // 4) * 0.2, 6.0 + (t % 4) * 0.2) for t in range(TILES)]
    in_tile = [0] * TILES
    addresses = []
    for c in range(cities):
        t = c * TILES // cities
        osm = tiles[t]
        row = in_tile[t]
        in_tile[t] += 1
        country = "Nordland" if t % 2 == 0 else "Suedland"
        lat0 = row * 0.05
        name = city_name(c)
        osm.node(lat0 + 0.02, 0.01, {"place": "town", "name": name, "addr:country": country})
        for s in range(streets):
            lat = lat0 + 0.0004 * s
            street = street_name(s)
            postcode = "%05d" % (10000 + c * 2 + s % 2)
            osm.way([(lat, 0.0), (lat, 0.003), (lat, 0.006)],
                    {"highway": "residential", "name": street, "addr:city": name,
                     "addr:country": country, "addr:postcode": postcode})
            half = numbers // 2
            for i in range(numbers):
                side = 0.00012 if i % 2 else -0.00012
                lon = 0.006 * ((i // 2) + 0.5) / max(half, 1)
                osm.node(lat + side, lon, {"addr:housenumber": str(i + 1), "addr:street": street,
                                           "addr:city": name, "addr:country": country})
            if s % 10 == 0:
                osm.node(lat + 0.0002, 0.0065, {"amenity": "restaurant", "name": "Gasthaus %d-%d" % (c, s)})
        addresses.append((country, name))
    paths = []
    for t, osm in enumerate(tiles):
        path = os.path.join(work, "%08d.osm" % (61000001 + t))
        osm.write(path)
        # The town writer's bounds fit one small town; these tiles are larger.
        with open(path, encoding="utf-8") as f:
            text = f.read().split("\n")
        text[2] = ('  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
                   % (osm.lat0 - 0.001, osm.lon0 - 0.001, osm.lat0 + 0.19, osm.lon0 + 0.01))
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(text))
        paths += ["--mapname=%08d" % (61000001 + t), path]

    common = ["mkgmap", "--style-file=" + os.path.join(GARMIN, "style"), "--style=address", "--route", "--net",
              "--housenumbers", "--code-page=1252", "--family-id=6100", "--description=ADDRESS SET", "--index"]
    build = os.path.join(work, "gmapsupp")
    os.makedirs(build)
    subprocess.check_call(common + ["--gmapsupp"] + paths, cwd=build)
    shutil.copy(os.path.join(build, "gmapsupp.img"), os.path.join(out, "gmapsupp.img"))
    folder = os.path.join(work, "folder")
    os.makedirs(folder)
    subprocess.check_call(common + ["--tdbfile", "--overview-mapname=61000000"] + paths, cwd=folder)
    target = os.path.join(out, "folder")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    for f in os.listdir(folder):
        if f.endswith((".img", ".tdb", ".mdx")):
            shutil.copy(os.path.join(folder, f), target)
    shutil.rmtree(work)

    rng = random.Random(42)
    with open(os.path.join(out, "queries.txt"), "w", encoding="utf-8") as f:
        for _ in range(40):
            country, name = rng.choice(addresses)
            f.write("%s, %s, %s %d\n" % (country, name, street_name(rng.randrange(streets)),
                                         rng.randrange(1, numbers + 1)))
        for _ in range(10):
            country, name = rng.choice(addresses)
            f.write("%s, %s, %s\n" % (country, name, street_name(rng.randrange(streets))))
        for _ in range(10):
            f.write("zip: %05d\n" % (10000 + rng.randrange(cities * 2)))
        f.write("Gasthaus\n")
        f.write("Lindenring\n")


if __name__ == "__main__":
    main()
