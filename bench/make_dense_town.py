#!/usr/bin/env python3
"""Makes a dense town as a Garmin map for bench/garmin_render with Debian's
mkgmap: a grid of named streets, a building and a shop in every block, a
primary road across it and a few lakes; over 10,000 objects on 5 x 3 km,
about one 1920 x 1080 view at 1:10,000.

Usage: make_dense_town.py OUT_FOLDER [COLUMNS] [ROWS]
Writes OUT_FOLDER/63250001.img and prints its path.
"""

import os
import subprocess
import sys
import tempfile

STYLE = {
    "version": "0\n",
    "info": "summary: the dense town of the Garmin render benchmark\n",
    "options": "levels = 0:24, 1:21, 2:18\n",
    "points": "name=* { name '${name}' }\n"
              "amenity=restaurant [0x2a00 resolution 24]\n"
              "shop=* [0x2e00 resolution 24]\n",
    "lines": "name=* { name '${name}' }\n"
             "highway=primary & ref=* {name '${ref|highway-symbol:box}'} [0x02 road_class=3 road_speed=5 resolution 18]\n"
             "highway=residential [0x06 road_class=0 road_speed=2 resolution 21]\n"
             "highway=footway [0x16 resolution 24]\n",
    "polygons": "name=* { name '${name}' }\n"
                "natural=water [0x3c resolution 21]\n"
                "building=* [0x13 resolution 24]\n",
    "relations": "",
}


def town(path, columns, rows):
    lat0, lon0 = 47.59, 9.37
    dlon, dlat = 0.07 / columns, 0.027 / rows
    nodes, ways = [], []

    def node(lat, lon, tags=None):
        nodes.append((len(nodes) + 1, lat, lon, tags or {}))
        return len(nodes)

    def way(ids, tags):
        ways.append((1000000 + len(ways), ids, tags))

    grid = {(i, j): node(lat0 + i * dlat, lon0 + j * dlon) for i in range(rows + 1) for j in range(columns + 1)}
    for i in range(rows + 1):
        way([grid[i, j] for j in range(columns + 1)], {"highway": "residential", "name": "Street %d" % i})
    for j in range(columns + 1):
        way([grid[i, j] for i in range(rows + 1)], {"highway": "residential", "name": "Avenue %d" % j})
    for i in range(rows):
        for j in range(columns):
            la, lo = lat0 + i * dlat, lon0 + j * dlon
            if (i * 7 + j * 3) % 97 == 0:
                ring = [node(la + dlat * f, lo + dlon * g) for f, g in ((0.15, 0.15), (0.15, 0.85), (0.85, 0.85), (0.85, 0.15))]
                way(ring + [ring[0]], {"natural": "water", "name": "Lake %d-%d" % (i, j)})
                continue
            ring = [node(la + dlat * f, lo + dlon * g) for f, g in ((0.2, 0.2), (0.2, 0.6), (0.7, 0.6), (0.7, 0.2))]
            way(ring + [ring[0]], {"building": "yes", "name": "House %d-%d" % (i, j)})
            node(la + dlat * 0.45, lo + dlon * 0.8, {"shop": "bakery", "name": "Shop %d-%d" % (i, j)})
            way([node(la + dlat * 0.9, lo + dlon * 0.1), node(la + dlat * 0.9, lo + dlon * 0.9)], {"highway": "footway"})
    way([grid[0, 0], grid[rows, columns]], {"highway": "primary", "ref": "B 31"})

    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6">',
           '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
           % (lat0, lon0, lat0 + rows * dlat, lon0 + columns * dlon)]
    for nid, lat, lon, tags in nodes:
        attrs = 'id="%d" version="1" lat="%.7f" lon="%.7f"' % (nid, lat, lon)
        if not tags:
            out.append("  <node %s/>" % attrs)
            continue
        out.append("  <node %s>" % attrs)
        out += ['    <tag k="%s" v="%s"/>' % kv for kv in tags.items()]
        out.append("  </node>")
    for wid, ids, tags in ways:
        out.append('  <way id="%d" version="1">' % wid)
        out += ['    <nd ref="%d"/>' % n for n in ids]
        out += ['    <tag k="%s" v="%s"/>' % kv for kv in tags.items()]
        out.append("  </way>")
    out.append("</osm>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    folder = sys.argv[1]
    columns = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        style = os.path.join(work, "style", "dense")
        os.makedirs(style)
        for name, text in STYLE.items():
            with open(os.path.join(style, name), "w") as f:
                f.write(text)
        osm = os.path.join(work, "town.osm")
        town(osm, columns, rows)
        subprocess.run(["mkgmap", "--style-file=" + os.path.join(work, "style"), "--style=dense", "--route", "--net",
                        "--code-page=1252", "--mapname=63250001", "--description=DENSE TOWN", osm],
                       cwd=folder, check=True, stdout=subprocess.DEVNULL)
    print(os.path.join(folder, "63250001.img"))


if __name__ == "__main__":
    main()
