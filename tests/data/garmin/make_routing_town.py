#!/usr/bin/env python3
"""Writes a routable town as OSM XML, and its road topology as text for the
tests that compare a map's routing graph with its source.

Usage: make_routing_town.py OUT.osm OUT.txt LAT LON ROWS COLUMNS SPACING

A street grid, its junctions jittered by up to a fifth of SPACING degrees,
every way running from one junction to the next with a shape point between
that bends it by more than mkgmap's point reduction removes.
Rows run east, columns north. Row 1 is one-way eastwards, row 3 a toll
primary road, column 3 is closed to bicycles, column 4 to pedestrians. A
track leaves the south-west corner westwards, a ferry the north-east
corner eastwards to an island street, and a dead-end street the junction
(2, 2) to the north-east. At (2, 2) turning left from row 2 into column 2 is
forbidden; at (1, 2) turning left from row 1 into column 2 too, except for
bicycles.

The topology file has one line each:
    node ID LAT LON
    way ID ONEWAY TOLL NOBICYCLE NOFOOT NODE...
    restriction FROMWAY VIANODE TOWAY EXCEPTBICYCLE
"""

import random
import sys


def main():
    out, topo = sys.argv[1], sys.argv[2]
    lat0, lon0 = float(sys.argv[3]), float(sys.argv[4])
    rows, cols, spacing = int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7])
    rnd = random.Random(52)
    nodes = []  # (id, lat, lon)
    ways = []   # (id, node ids, tags)
    relations = []  # (id, from way, via node, to way, tags)

    def node(lat, lon):
        nodes.append((len(nodes) + 1, round(lat, 7), round(lon, 7)))
        return nodes[-1][0]

    def jitter():
        return rnd.uniform(-spacing / 5, spacing / 5)

    junction = {}
    for r in range(rows):
        for c in range(cols):
            junction[r, c] = node(lat0 + r * spacing + jitter(), lon0 + c * spacing + jitter())

    def bend():
        # Far enough off the straight line that mkgmap keeps the point.
        return rnd.choice((-1, 1)) * rnd.uniform(spacing / 12, spacing / 8)

    def middle(a, b):
        (_, la, oa), (_, lb, ob) = nodes[a - 1], nodes[b - 1]
        return node((la + lb) / 2 + bend(), (oa + ob) / 2 + bend())

    def way(ids, tags):
        ways.append((1000 + len(ways), ids, tags))
        return ways[-1][0]

    def street(a, b, tags):
        return way([a, middle(a, b), b], tags)

    row_ways, col_ways = {}, {}
    for r in range(rows):
        for c in range(cols - 1):
            tags = {"highway": "residential", "name": "Row Street %d" % r}
            if r == 1:
                tags["oneway"] = "yes"
            if r == 3:
                tags.update({"highway": "primary", "toll": "yes", "ref": "T %d" % r})
            row_ways[r, c] = street(junction[r, c], junction[r, c + 1], tags)
    for c in range(cols):
        for r in range(rows - 1):
            tags = {"highway": "residential", "name": "Column Avenue %d" % c}
            if c == 3:
                tags["bicycle"] = "no"
            if c == 4:
                tags["foot"] = "no"
            col_ways[r, c] = street(junction[r, c], junction[r + 1, c], tags)

    _, la, oa = nodes[junction[0, 0] - 1]
    way([junction[0, 0], node(la + spacing / 7, oa - spacing / 2), node(la, oa - spacing)],
        {"highway": "track", "name": "Old Track"})
    _, la, oa = nodes[junction[rows - 1, cols - 1] - 1]
    pier = node(la, oa + 2 * spacing)
    way([junction[rows - 1, cols - 1], pier], {"route": "ferry", "name": "Ferry"})
    way([pier, node(la + spacing / 3, oa + 2.2 * spacing), node(la + spacing, oa + 2.5 * spacing)],
        {"highway": "residential", "name": "Island Road"})
    _, la, oa = nodes[junction[2, 2] - 1]
    way([junction[2, 2], node(la + spacing / 3, oa + spacing / 4), node(la + spacing / 2, oa + spacing / 2)],
        {"highway": "residential", "name": "Dead End"})

    relations.append((1, row_ways[2, 1], junction[2, 2], col_ways[2, 2], {"restriction": "no_left_turn"}))
    relations.append((2, row_ways[1, 1], junction[1, 2], col_ways[1, 2],
                      {"restriction": "no_left_turn", "except": "bicycle"}))

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="make_routing_town">',
             '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
             % (lat0 - spacing, lon0 - 2 * spacing, lat0 + rows * spacing, lon0 + (cols + 2) * spacing)]
    for nid, lat, lon in nodes:
        lines.append('  <node id="%d" version="1" lat="%.7f" lon="%.7f"/>' % (nid, lat, lon))
    for wid, ids, tags in ways:
        lines.append('  <way id="%d" version="1">' % wid)
        lines += ['    <nd ref="%d"/>' % i for i in ids]
        lines += ['    <tag k="%s" v="%s"/>' % kv for kv in tags.items()]
        lines.append("  </way>")
    for rid, w_from, via, w_to, tags in relations:
        lines.append('  <relation id="%d" version="1">' % rid)
        lines.append('    <member type="way" ref="%d" role="from"/>' % w_from)
        lines.append('    <member type="node" ref="%d" role="via"/>' % via)
        lines.append('    <member type="way" ref="%d" role="to"/>' % w_to)
        lines.append('    <tag k="type" v="restriction"/>')
        lines += ['    <tag k="%s" v="%s"/>' % kv for kv in tags.items()]
        lines.append("  </relation>")
    lines.append("</osm>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    with open(topo, "w", encoding="utf-8") as f:
        for nid, lat, lon in nodes:
            f.write("node %d %.7f %.7f\n" % (nid, lat, lon))
        for wid, ids, tags in ways:
            if "highway" not in tags and tags.get("route") != "ferry":
                continue
            flags = [int(tags.get("oneway") == "yes"), int(tags.get("toll") == "yes"),
                     int(tags.get("bicycle") == "no"), int(tags.get("foot") == "no")]
            f.write("way %d %s %s\n" % (wid, " ".join(map(str, flags)), " ".join(map(str, ids))))
        for _, w_from, via, w_to, tags in relations:
            f.write("restriction %d %d %d %d\n" % (w_from, via, w_to, int(tags.get("except") == "bicycle")))


if __name__ == "__main__":
    main()
