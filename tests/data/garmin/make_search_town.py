#!/usr/bin/env python3
"""Writes the search test map as OSM XML.

Usage: make_search_town.py TOWN.osm

A grid of 210 hamlets "Weiler <n>" (15 columns west to east, 14 rows south
to north, 0.002 degrees apart, from 48.0 N 10.0 E), a path "Pfad" and a
nature reserve "Schutzgebiet" that the style gives the same type code
(0x16) as line and as area, and the street "Hauptweg" of the town
Neustadt in Otherland with the postcode 80331, which the address town
gives its own town Fremdstadt.
"""

import sys

LAT0, LON0 = 48.0, 10.0


def main():
    nodes = []  # (lat, lon, tags)
    ways = []   # (node ids, tags)

    def node(lat, lon, tags=None):
        nodes.append((LAT0 + lat, LON0 + lon, tags or {}))
        return len(nodes)

    def way(points, tags, closed=False):
        ids = [node(*p) for p in points]
        ways.append((ids + [ids[0]] if closed else ids, tags))

    for i in range(210):
        node(0.002 * (i // 15), 0.002 * (i % 15), {"place": "hamlet", "name": "Weiler %d" % (i + 1)})
    way([(-0.004, 0.0), (-0.004, 0.01), (-0.003, 0.02)], {"highway": "path", "name": "Pfad"})
    way([(-0.008, 0.0), (-0.008, 0.006), (-0.006, 0.006), (-0.006, 0.0)],
        {"leisure": "nature_reserve", "name": "Schutzgebiet"}, closed=True)
    way([(-0.012, 0.0), (-0.012, 0.006)],
        {"highway": "residential", "name": "Hauptweg", "addr:city": "Neustadt", "addr:country": "Otherland",
         "addr:postcode": "80331"})

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="make_search_town">',
             '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
             % (LAT0 - 0.013, LON0 - 0.001, LAT0 + 0.03, LON0 + 0.03)]
    for nid, (lat, lon, tags) in enumerate(nodes, 1):
        attrs = 'id="%d" version="1" lat="%.7f" lon="%.7f"' % (nid, lat, lon)
        if not tags:
            lines.append("  <node %s/>" % attrs)
            continue
        lines.append("  <node %s>" % attrs)
        lines += ['    <tag k="%s" v="%s"/>' % (k, v) for k, v in tags.items()]
        lines.append("  </node>")
    for wid, (ids, tags) in enumerate(ways, 1000):
        lines.append('  <way id="%d" version="1">' % wid)
        lines += ['    <nd ref="%d"/>' % i for i in ids]
        lines += ['    <tag k="%s" v="%s"/>' % (k, v) for k, v in tags.items()]
        lines.append("  </way>")
    lines.append("</osm>")
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
