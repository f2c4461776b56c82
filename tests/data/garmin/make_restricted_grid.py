#!/usr/bin/env python3
"""Writes a jittered street grid with no-left-turn restrictions as OSM XML,
and the shortest car routes that keep the restrictions between positions
on its streets near junctions, found by a Dijkstra over the OSM source with
WGS 84 geodesic lengths.

Usage: make_restricted_grid.py OUT.osm ROUTES.txt
       make_restricted_grid.py --check ROUTES.txt

An 8 x 8 grid of make_routing_grid.py's kind (bent streets of different
lengths, every road the same class). At six junctions, left turns are
forbidden from two or three of the four approaches. Pairs run between
positions a fifth of the way from a junction to the bend of a street, so
that the two ways out of a start are of very different lengths; a car may
leave a start either way, but may not turn back, neither at a junction nor
on a street. For each pair kept, the shortest route without the
restrictions makes a forbidden turn, and the shortest legal route is
shorter than any other legal route by at least 1 % + 30 m (the second-best
is the best of the legal routes avoiding one segment of the best, which
also covers leaving the start the other way). --check computes the routes
again and compares them with ROUTES.txt.

ROUTES.txt has one line each:
    node ID LAT LON               every junction
    point ID LAT LON              every position a pair starts or ends at
    route FROM TO LENGTH NODE...  a pair: the junctions passed, in order, and
                                  the length in metres
"""

import heapq
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_routing_grid import build, check_or_write, geodesic, osm  # noqa: E402

ROWS = COLS = 8
LAT0, LON0 = 47.90, 9.70
PAIRS = 80
NEAR = 0.2  # pairs start and end this far from a junction towards the street's middle
# (row, column, approaches): a left turn is forbidden for a car arriving
# from the west (heading east), south, east or north.
RESTRICTED = [(2, 2, "WS"), (2, 5, "SEN"), (4, 3, "WEN"), (5, 5, "WS"), (3, 6, "EN"), (5, 1, "SN")]


def grid():
    """Nodes, ways, junctions {(r, c): id} and the restrictions as
    (from way, via node, to way)."""
    nodes, ways, ids = build(ROWS, COLS, LAT0, LON0, seed=5350)
    junction = {(r, c): ids[r * COLS + c] for r in range(ROWS) for c in range(COLS)}
    street = {}
    for wid, way in ways:
        street[way[0], way[-1]] = street[way[-1], way[0]] = wid
    # Heading east the left turn leads north (rows grow northwards), heading
    # north it leads west, and so on.
    approach = {"W": ((0, -1), (1, 0)), "S": ((-1, 0), (0, -1)), "E": ((0, 1), (-1, 0)), "N": ((1, 0), (0, 1))}
    restrictions = []
    for r, c, sides in RESTRICTED:
        for side in sides:
            (fr, fc), (tr, tc) = approach[side]
            via = junction[r, c]
            restrictions.append((street[junction[r + fr, c + fc], via], via, street[via, junction[r + tr, c + tc]]))
    return nodes, ways, junction, restrictions


def ends(nodes, ways):
    """The positions near both ends of every street that pairs run between:
    {id: (lat, lon)} and the streets' node lists with them put in."""
    points, streets = {}, []
    for wid, ids in ways:
        a, middle, b = ids
        near = []
        for k, end in enumerate((a, b)):
            (la, oa), (lm, om) = nodes[end], nodes[middle]
            pid = 1000000 + 2 * wid + k
            points[pid] = (round(la + NEAR * (lm - la), 7), round(oa + NEAR * (om - oa), 7))
            near.append(pid)
        streets.append((wid, [a, near[0], middle, near[1], b]))
    return points, streets


def segments(nodes, ways):
    """{node: [(next node, length, way)]} over every segment of every way."""
    adjacency = {n: [] for n in nodes}
    for wid, ids in ways:
        for a, b in zip(ids, ids[1:]):
            length = geodesic(*nodes[a], *nodes[b])
            adjacency[a].append((b, length, wid))
            adjacency[b].append((a, length, wid))
    return adjacency


def shortest(adjacency, source, target, forbidden, banned=None):
    """(length, nodes) of the shortest car route without turning back and
    without a turn in `forbidden` (from way, via, to way), avoiding the
    segment `banned`; (inf, None) when there is none."""
    # States are (node, node before it); each comes with the state before.
    queue = [(0.0, source, None, None, None)]
    previous = {}
    while queue:
        d, n, p, way, before = heapq.heappop(queue)
        if (n, p) in previous:
            continue
        previous[n, p] = before
        if n == target:
            path, state = [], (n, p)
            while state is not None:
                path.append(state[0])
                state = previous[state]
            return d, path[::-1]
        for m, length, next_way in adjacency[n]:
            if m == p or {n, m} == banned or (way, n, next_way) in forbidden or (m, n) in previous:
                continue
            heapq.heappush(queue, (d + length, m, n, next_way, (n, p)))
    return math.inf, None


def routes(nodes, ways, junction, restrictions):
    points, streets = ends(nodes, ways)
    everything = {**nodes, **points}
    adjacency = segments(everything, streets)
    forbidden = set(restrictions)
    starts = sorted(points)
    junctions = set(junction.values())
    way_of = {}
    for wid, ids in streets:
        for a, b in zip(ids, ids[1:]):
            way_of[a, b] = way_of[b, a] = wid
    rnd = random.Random(5351)
    kept = []
    while len(kept) < PAIRS:
        a, b = rnd.sample(starts, 2)
        _, free = shortest(adjacency, a, b, set())
        if not any((way_of[p, n], n, way_of[n, m]) in forbidden for p, n, m in zip(free, free[1:], free[2:])):
            continue
        length, path = shortest(adjacency, a, b, forbidden)
        second = min(shortest(adjacency, a, b, forbidden, {path[i], path[i + 1]})[0] for i in range(len(path) - 1))
        if second >= length * 1.01 + 30:
            kept.append((a, b, length, [n for n in path if n in junctions]))
    return points, kept


def text(nodes, points, junction, kept):
    lines = ["node %d %.7f %.7f" % (j, *nodes[j]) for j in sorted(junction.values())]
    ends = sorted({a for a, _, _, _ in kept} | {b for _, b, _, _ in kept})
    lines += ["point %d %.7f %.7f" % (p, *points[p]) for p in ends]
    lines += ["route %d %d %.2f %s" % (a, b, length, " ".join(map(str, path))) for a, b, length, path in kept]
    return "\n".join(lines) + "\n"


def main():
    nodes, ways, junction, restrictions = grid()
    points, kept = routes(nodes, ways, junction, restrictions)
    check_or_write(sys.argv[1:], text(nodes, points, junction, kept),
                   lambda: osm(nodes, ways, [("no_left_turn",) + r for r in restrictions], "make_restricted_grid",
                               ROWS, COLS, LAT0, LON0))


if __name__ == "__main__":
    main()
