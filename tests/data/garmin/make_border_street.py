#!/usr/bin/env python3
"""Writes the tile of the border street test map as OSM XML.

Usage: make_border_street.py OUT.osm

Eight villages of the country Grenzland ("Ahof" to "Hhof") share one long
street, Grenzweg: one way of 301 points that wiggle 5 m to either side, so
that each stays a point of the road, and 240 house numbers (odd north,
even south) whose village changes every eight numbers. The road's number
ranges thus name each village many times over, and the street is a street
of each village.
"""

import math
import sys

from make_address_town import Osm

VILLAGES = ["Ahof", "Bhof", "Chof", "Dhof", "Ehof", "Fhof", "Ghof", "Hhof"]
POINTS = 301
HOUSES = 240
STEP = 0.0001  # degrees of longitude between two points: 0.03 in all, as the writer's bounds


def main():
    osm = Osm(47.90, 9.70)
    for v, name in enumerate(VILLAGES):
        osm.node(0.003 + 0.002 * (v % 2), 0.002 + 0.0037 * v, {"place": "village", "name": name,
                                                               "addr:country": "Grenzland"})
    street = [(0.001 + 0.00005 * math.sin(k * 1.3), STEP * k) for k in range(POINTS)]
    osm.way(street, {"highway": "residential", "name": "Grenzweg", "addr:city": VILLAGES[0],
                     "addr:country": "Grenzland"})
    length = STEP * (POINTS - 1)
    for i in range(HOUSES):
        lon = length * (i // 2 + 0.5) / (HOUSES // 2)
        side = 0.00015 if i % 2 == 0 else -0.00015
        osm.node(0.001 + side, lon, {"addr:housenumber": str(i + 1), "addr:street": "Grenzweg",
                                     "addr:city": VILLAGES[(i // 8) % len(VILLAGES)],
                                     "addr:country": "Grenzland"})
    osm.write(sys.argv[1])


if __name__ == "__main__":
    main()
