#!/usr/bin/env python3
"""Writes a GPX 1.1 project with one route across the dense town of
bench/make_dense_town.py, west to east along its middle (about 5.3 km, a
point every 100 m), for bench/garmin_search_page.

Usage: make_search_route.py OUT.gpx
"""

import sys


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    # The town's corner and extent as make_dense_town.py lays it out.
    lat0, lon0 = 47.59, 9.37
    lat = lat0 + 0.027 / 2
    east = lon0 + 0.07
    points = 54
    with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8" standalone="no" ?>\n'
                  '<gpx version="1.1" creator="make_search_route" xmlns="http://www.topografix.com/GPX/1/1">\n'
                  '  <rte>\n    <name>Across the town</name>\n')
        for i in range(points):
            out.write('    <rtept lat="%.7f" lon="%.7f"/>\n' % (lat, lon0 + (east - lon0) * i / (points - 1)))
        out.write('  </rte>\n</gpx>\n')


if __name__ == "__main__":
    main()
