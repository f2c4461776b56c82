#!/usr/bin/env python3
"""Makes a large Garmin map set for bench/img_open and bench/img_decode with
Debian's mkgmap: many towns, one tile each, in one gmapsupp.img.

Usage: make_img_set.py OUT_FOLDER [TOWNS] [STREETS]
Each town is a grid of STREETS x STREETS named streets with shops; the
default (70 towns of 200 x 200) gives a map set of about 100 MB.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STYLE = os.path.join(HERE, "..", "tests", "data", "garmin", "style")


def town(path, index, streets):
    lat0 = 45.0 + (index // 20) * 0.2
    lon0 = 5.0 + (index % 20) * 0.2
    step = 0.15 / streets
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6">',
           '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
           % (lat0, lon0, lat0 + 0.16, lon0 + 0.16)]
    nid = 0
    ways = []
    grid = {}
    for i in range(streets):
        for j in range(streets):
            nid += 1
            grid[i, j] = nid
            out.append('  <node id="%d" version="1" lat="%.7f" lon="%.7f"/>'
                       % (nid, lat0 + i * step, lon0 + j * step))
    for i in range(streets):
        ways.append(([grid[i, j] for j in range(streets)], "Street %d-%d" % (index, i), "residential"))
        ways.append(([grid[j, i] for j in range(streets)], "Avenue %d-%d" % (index, i), "residential"))
    for i in range(0, streets - 1, 2):
        for j in range(0, streets - 1, 2):
            nid += 1
            out.append('  <node id="%d" version="1" lat="%.7f" lon="%.7f">'
                       % (nid, lat0 + (i + 0.5) * step, lon0 + (j + 0.5) * step))
            out.append('    <tag k="amenity" v="restaurant"/><tag k="name" v="Diner %d %d %d"/>' % (index, i, j))
            out.append('  </node>')
    for k, (nodes, name, kind) in enumerate(ways):
        out.append('  <way id="%d" version="1">' % (100000 + k))
        out += ['    <nd ref="%d"/>' % n for n in nodes]
        out.append('    <tag k="highway" v="%s"/><tag k="name" v="%s"/>' % (kind, name))
        out.append('  </way>')
    out.append('</osm>')
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    folder = sys.argv[1]
    towns = int(sys.argv[2]) if len(sys.argv) > 2 else 70
    streets = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        args = ["mkgmap", "--style-file=" + STYLE, "--style=test", "--route", "--net",
                "--code-page=1252", "--gmapsupp", "--family-id=4321"]
        for t in range(towns):
            osm = os.path.join(work, "town%d.osm" % t)
            town(osm, t, streets)
            args += ["--mapname=%08d" % (20000000 + t), osm]
        subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
    print(os.path.join(folder, "gmapsupp.img"))


if __name__ == "__main__":
    main()
