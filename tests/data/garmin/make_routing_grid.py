#!/usr/bin/env python3
"""Writes a jittered street grid as OSM XML, and the shortest pedestrian
routes between random pairs of its junctions, found by a Dijkstra over the
OSM source with WGS 84 geodesic lengths.

Usage: make_routing_grid.py OUT.osm ROUTES.txt
       make_routing_grid.py --check ROUTES.txt

A 40 x 40 grid of junctions, jittered by up to a fifth of the spacing; every
street runs from one junction to the next with a shape point that bends it
by 8 to 35 % of the spacing, so that the street lengths differ and shortest
routes are unique. Each pair kept is shorter than any other route between
its junctions by at least 0.5 % + 15 m (the second-best route is the best
of the shortest routes avoiding one street of the best). --check computes
the routes again and compares them with ROUTES.txt.

ROUTES.txt has one line each:
    node ID LAT LON                 every junction
    route FROM TO LENGTH NODE...    a pair: the junctions passed, FROM to TO,
                                    and the length in metres
"""

import heapq
import math
import random
import sys

ROWS = COLS = 40
LAT0, LON0 = 47.80, 9.60
SPACING_LAT, SPACING_LON = 0.001, 0.0015
PAIRS = 50


def geodesic(lat1, lon1, lat2, lon2):
    """Vincenty's inverse formula on WGS 84, in metres."""
    a, f = 6378137.0, 1 / 298.257223563
    b = a * (1 - f)
    if lat1 == lat2 and lon1 == lon2:
        return 0.0
    u1 = math.atan((1 - f) * math.tan(math.radians(lat1)))
    u2 = math.atan((1 - f) * math.tan(math.radians(lat2)))
    l = math.radians(lon2 - lon1)
    lam = l
    su1, cu1, su2, cu2 = math.sin(u1), math.cos(u1), math.sin(u2), math.cos(u2)
    for _ in range(200):
        sl, cl = math.sin(lam), math.cos(lam)
        ss = math.hypot(cu2 * sl, cu1 * su2 - su1 * cu2 * cl)
        cs = su1 * su2 + cu1 * cu2 * cl
        sigma = math.atan2(ss, cs)
        sa = cu1 * cu2 * sl / ss
        c2a = 1 - sa * sa
        c2sm = cs - 2 * su1 * su2 / c2a if c2a else 0.0
        c = f / 16 * c2a * (4 + f * (4 - 3 * c2a))
        prev = lam
        lam = l + (1 - c) * f * sa * (sigma + c * ss * (c2sm + c * cs * (-1 + 2 * c2sm * c2sm)))
        if abs(lam - prev) < 1e-12:
            break
    u_sq = c2a * (a * a - b * b) / (b * b)
    big_a = 1 + u_sq / 16384 * (4096 + u_sq * (-768 + u_sq * (320 - 175 * u_sq)))
    big_b = u_sq / 1024 * (256 + u_sq * (-128 + u_sq * (74 - 47 * u_sq)))
    ds = big_b * ss * (c2sm + big_b / 4 * (cs * (-1 + 2 * c2sm * c2sm)
                                           - big_b / 6 * c2sm * (-3 + 4 * ss * ss) * (-3 + 4 * c2sm * c2sm)))
    return b * big_a * (sigma - ds)


def build(rows=ROWS, cols=COLS, lat0=LAT0, lon0=LON0, seed=5340):
    """The grid: nodes {id: (lat, lon)}, ways [(id, [node ids])], junction ids
    row by row."""
    rnd = random.Random(seed)
    nodes = {}

    def node(lat, lon):
        nid = len(nodes) + 1
        nodes[nid] = (round(lat, 7), round(lon, 7))
        return nid

    junction = {}
    for r in range(rows):
        for c in range(cols):
            junction[r, c] = node(lat0 + (r + rnd.uniform(-0.2, 0.2)) * SPACING_LAT,
                                  lon0 + (c + rnd.uniform(-0.2, 0.2)) * SPACING_LON)
    ways = []

    def street(a, b):
        (la, oa), (lb, ob) = nodes[a], nodes[b]
        # Perpendicular to the street, in spacings; both axes scaled alike.
        du, dv = (lb - la) / SPACING_LAT, (ob - oa) / SPACING_LON
        norm = math.hypot(du, dv)
        bend = rnd.choice((-1, 1)) * rnd.uniform(0.08, 0.35)
        pu, pv = -dv / norm * bend, du / norm * bend
        mid = node((la + lb) / 2 + pu * SPACING_LAT, (oa + ob) / 2 + pv * SPACING_LON)
        ways.append((100000 + len(ways), [a, mid, b]))

    for r in range(rows):
        for c in range(cols - 1):
            street(junction[r, c], junction[r, c + 1])
    for c in range(cols):
        for r in range(rows - 1):
            street(junction[r, c], junction[r + 1, c])
    return nodes, ways, [junction[r, c] for r in range(rows) for c in range(cols)]


def shortest(adjacency, source, target, banned=None):
    """(length, junctions) of the shortest route, or (inf, None)."""
    best = {source: 0.0}
    previous = {}
    queue = [(0.0, source)]
    done = set()
    while queue:
        d, n = heapq.heappop(queue)
        if n in done:
            continue
        done.add(n)
        if n == target:
            path = [n]
            while path[-1] != source:
                path.append(previous[path[-1]])
            return d, path[::-1]
        for m, length, way in adjacency[n]:
            if way == banned or m in done:
                continue
            if d + length < best.get(m, math.inf):
                best[m] = d + length
                previous[m] = n
                heapq.heappush(queue, (d + length, m))
    return math.inf, None


def routes(nodes, ways, junctions):
    adjacency = {j: [] for j in junctions}
    street_of = {}
    for wid, ids in ways:
        length = sum(geodesic(*nodes[ids[i]], *nodes[ids[i + 1]]) for i in range(len(ids) - 1))
        a, b = ids[0], ids[-1]
        adjacency[a].append((b, length, wid))
        adjacency[b].append((a, length, wid))
        street_of[a, b] = street_of[b, a] = wid
    rnd = random.Random(5341)
    kept = []
    while len(kept) < PAIRS:
        a, b = rnd.sample(junctions, 2)
        length, path = shortest(adjacency, a, b)
        second = min(shortest(adjacency, a, b, street_of[path[i], path[i + 1]])[0] for i in range(len(path) - 1))
        if second >= length * 1.005 + 15:
            kept.append((a, b, length, path))
    return kept


def text(nodes, junctions, kept):
    lines = ["node %d %.7f %.7f" % (j, *nodes[j]) for j in junctions]
    lines += ["route %d %d %.2f %s" % (a, b, length, " ".join(map(str, path))) for a, b, length, path in kept]
    return "\n".join(lines) + "\n"


def osm(nodes, ways, restrictions=(), generator="make_routing_grid", rows=ROWS, cols=COLS, lat0=LAT0, lon0=LON0):
    """OSM XML of the grid; restrictions are (kind, from way, via node, to way)."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="%s">' % generator,
             '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
             % (lat0 - SPACING_LAT, lon0 - SPACING_LON, lat0 + rows * SPACING_LAT, lon0 + cols * SPACING_LON)]
    for nid, (lat, lon) in nodes.items():
        lines.append('  <node id="%d" version="1" lat="%.7f" lon="%.7f"/>' % (nid, lat, lon))
    for wid, ids in ways:
        lines.append('  <way id="%d" version="1">' % wid)
        lines += ['    <nd ref="%d"/>' % i for i in ids]
        lines.append('    <tag k="highway" v="residential"/>')
        lines.append("  </way>")
    for rid, (kind, w_from, via, w_to) in enumerate(restrictions, 1):
        lines.append('  <relation id="%d" version="1">' % rid)
        lines.append('    <member type="way" ref="%d" role="from"/>' % w_from)
        lines.append('    <member type="node" ref="%d" role="via"/>' % via)
        lines.append('    <member type="way" ref="%d" role="to"/>' % w_to)
        lines.append('    <tag k="type" v="restriction"/>')
        lines.append('    <tag k="restriction" v="%s"/>' % kind)
        lines.append("  </relation>")
    lines.append("</osm>")
    return "\n".join(lines) + "\n"


def check_or_write(args, expected, osm_text):
    """With --check ROUTES.txt, exits with a message unless the file holds
    expected; with OUT.osm ROUTES.txt, writes osm_text() and expected."""
    if args[0] == "--check":
        with open(args[1], encoding="utf-8") as f:
            if f.read() != expected:
                sys.exit("%s differs from the routes of the grid" % args[1])
        return
    with open(args[0], "w", encoding="utf-8") as f:
        f.write(osm_text())
    with open(args[1], "w", encoding="utf-8") as f:
        f.write(expected)


def main():
    nodes, ways, junctions = build()
    check_or_write(sys.argv[1:], text(nodes, junctions, routes(nodes, ways, junctions)), lambda: osm(nodes, ways))


if __name__ == "__main__":
    main()
