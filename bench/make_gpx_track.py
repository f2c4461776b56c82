#!/usr/bin/env python3
"""Writes a GPX 1.1 test track: one track of POINTS points with elevation,
time and heart rate, the shape Garmin devices write; optionally WAYPOINTS
named waypoints spread over the track's points (default none).

usage: make_gpx_track.py OUT [POINTS [WAYPOINTS]]   (default 100000 points, about 23 MB)
"""
import math
import sys
from datetime import datetime, timedelta, timezone


def step(lat, lon, i):
    """The next point of the track: a slow wander with some noise; deterministic."""
    return (lat + 0.00012 * math.sin(i / 500.0) + 0.000003 * math.sin(i * 1.7),
            lon + 0.00015 * math.cos(i / 700.0) + 0.000003 * math.cos(i * 1.3))


def main():
    # An option is no file name: "--help" must not become a 23 MB file.
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    waypoints = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    start = datetime(2015, 6, 1, 10, 0, 0, tzinfo=timezone.utc)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8" standalone="no" ?>\n')
        out.write('<gpx version="1.1" creator="make_gpx_track"\n'
                  '  xmlns="http://www.topografix.com/GPX/1/1"\n'
                  '  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"\n'
                  '  xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1"\n'
                  '  xsi:schemaLocation="http://www.topografix.com/GPX/1/1'
                  ' http://www.topografix.com/GPX/1/1/gpx.xsd'
                  ' http://www.garmin.com/xmlschemas/TrackPointExtension/v1'
                  ' http://www.garmin.com/xmlschemas/TrackPointExtensionv1.xsd">\n')
        out.write('  <metadata>\n    <name>Generated track</name>\n'
                  '    <desc>Test data for GPX readers and writers</desc>\n'
                  '    <time>2015-06-01T10:00:00Z</time>\n  </metadata>\n')
        if waypoints > 0:
            lat, lon = 47.3769, 8.5417
            every = max(1, count // waypoints)
            written = 0
            for i in range(count):
                lat, lon = step(lat, lon, i)
                if i % every == 0 and written < waypoints:
                    out.write('  <wpt lat="%.8f" lon="%.8f">\n    <name>WP %d</name>\n'
                              '    <cmt>"amenity":"bench"</cmt>\n  </wpt>\n' % (lat, lon, written + 1))
                    written += 1
        out.write('  <trk>\n    <name>Long ride</name>\n    <type>cycling</type>\n  <trkseg>\n')
        lat, lon = 47.3769, 8.5417
        for i in range(count):
            lat, lon = step(lat, lon, i)
            ele = 420.0 + 180.0 * math.sin(i / 3000.0) + 2.5 * math.sin(i / 13.0)
            t = start + timedelta(seconds=i)
            hr = 110 + int(40 * (1 + math.sin(i / 900.0)) / 2) + (i % 7)
            out.write('\t<trkpt lat="%.8f" lon="%.8f">\n'
                      '\t\t<ele>%.2f</ele>\n'
                      '\t\t<time>%s</time>\n'
                      '\t\t<extensions>\n'
                      '\t\t\t<gpxtpx:TrackPointExtension>\n'
                      '\t\t\t\t<gpxtpx:hr>%d</gpxtpx:hr>\n'
                      '\t\t\t</gpxtpx:TrackPointExtension>\n'
                      '\t\t</extensions>\n'
                      '\t</trkpt>\n'
                      % (lat, lon, ele, t.strftime("%Y-%m-%dT%H:%M:%SZ"), hr))
        out.write('  </trkseg>\n  </trk>\n</gpx>\n')


if __name__ == "__main__":
    main()
