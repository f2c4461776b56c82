#!/usr/bin/env python3
"""Writes a small synthetic town as OSM XML: named streets, a primary road
with a reference number, a restaurant, a cafe and a pond.

Usage: make_town.py OUT.osm LAT LON [SUFFIX]
The town lies north-east of (LAT, LON) within about 0.01 degree; SUFFIX is
appended to the street names so that two towns can be told apart.
"""

import sys


def main():
    out, lat0, lon0 = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    suffix = sys.argv[4] if len(sys.argv) > 4 else ""
    nodes = []   # (id, lat, lon, tags)
    ways = []    # (id, node ids, tags)

    def node(lat, lon, tags=None):
        nid = len(nodes) + 1
        nodes.append((nid, lat0 + lat, lon0 + lon, tags or {}))
        return nid

    def way(points, tags):
        ways.append((1000 + len(ways), [node(*p) for p in points], tags))

    way([(0.002, 0.001), (0.002, 0.004), (0.0025, 0.007)],
        {"highway": "residential", "name": "Main Street" + suffix})
    way([(0.001, 0.003), (0.004, 0.003)],
        {"highway": "residential", "name": "O'Neil Road" + suffix})
    way([(0.0005, 0.0005), (0.003, 0.0045), (0.006, 0.008)],
        {"highway": "primary", "ref": "B 31"})
    way([(0.005, 0.001), (0.005, 0.004)],
        {"highway": "residential", "name": "Café Zürich Lane" + suffix})
    pond = [(0.006, 0.002), (0.006, 0.003), (0.007, 0.003), (0.007, 0.002)]
    ids = [node(*p) for p in pond]
    ways.append((1000 + len(ways), ids + [ids[0]], {"natural": "water", "name": "Pond" + suffix}))
    node(0.0022, 0.002, {"amenity": "restaurant", "name": "Main Street Diner"})
    node(0.0045, 0.0035, {"amenity": "cafe", "name": "Café Zürich"})

    def esc(text):
        return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                .replace('"', "&quot;").replace("'", "&apos;"))

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="make_town">',
             '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
             % (lat0, lon0, lat0 + 0.01, lon0 + 0.01)]
    for nid, lat, lon, tags in nodes:
        attrs = 'id="%d" version="1" lat="%.7f" lon="%.7f"' % (nid, lat, lon)
        if not tags:
            lines.append("  <node %s/>" % attrs)
            continue
        lines.append("  <node %s>" % attrs)
        lines += ['    <tag k="%s" v="%s"/>' % (esc(k), esc(v)) for k, v in tags.items()]
        lines.append("  </node>")
    for wid, ids, tags in ways:
        lines.append('  <way id="%d" version="1">' % wid)
        lines += ['    <nd ref="%d"/>' % i for i in ids]
        lines += ['    <tag k="%s" v="%s"/>' % (esc(k), esc(v)) for k, v in tags.items()]
        lines.append("  </way>")
    lines.append("</osm>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
