#!/usr/bin/env python3
"""Writes an NMEA 0183 test log: POINTS pairs of RMC and GGA sentences with a
valid fix (status A, fix quality 1), one second apart, CR LF line ends, the
track of make_gpx_track.py.

usage: make_nmea_log.py OUT [POINTS]   (default 100000 pairs, about 14 MB)
"""
import math
import sys
from datetime import datetime, timedelta, timezone


def ddmm(value, width):
    """ddmm.mmmm of the absolute value, with the hemisphere's sign left out."""
    value = abs(value)
    degrees = int(value)
    return "%0*d%07.4f" % (width, degrees, (value - degrees) * 60.0)


def framed(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return "$%s*%02X\r\n" % (body, checksum)


def main():
    # An option is no file name: "--help" must not become a 14 MB file.
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    start = datetime(2015, 6, 1, 10, 0, 0, tzinfo=timezone.utc)
    with open(path, "w", encoding="ascii", newline="") as out:
        lat, lon = 47.3769, 8.5417
        for i in range(count):
            lat += 0.00012 * math.sin(i / 500.0) + 0.000003 * math.sin(i * 1.7)
            lon += 0.00015 * math.cos(i / 700.0) + 0.000003 * math.cos(i * 1.3)
            ele = 420.0 + 180.0 * math.sin(i / 3000.0) + 2.5 * math.sin(i / 13.0)
            t = start + timedelta(seconds=i)
            hms = t.strftime("%H%M%S")
            position = "%s,%s,%s,%s" % (ddmm(lat, 2), "N" if lat >= 0 else "S", ddmm(lon, 3), "E" if lon >= 0 else "W")
            out.write(framed("GPRMC,%s.000,A,%s,12.5,84.4,%s,," % (hms, position, t.strftime("%d%m%y"))))
            out.write(framed("GPGGA,%s.000,%s,1,08,0.9,%.1f,M,46.9,M,," % (hms, position, ele)))


if __name__ == "__main__":
    main()
