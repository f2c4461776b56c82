#!/usr/bin/env python3
"""Writes the reference tables of the coordinate tests with the command-line
tools of GeographicLib (Debian package geographiclib-tools) and PROJ
(proj-bin):

  utm.csv    lat,lon,zone,hemisphere,easting,northing,band,back_lat,back_lon
             zone, hemisphere (n/s), easting and northing from
             GeoConvert -u -p 3 (standard zones, millimetres), the band
             letter from the third character of GeoConvert -m, and the
             position GeoConvert -g -p 9 reads back from those same
             easting and northing.
  datum.csv  lon,lat,h,proj_lon,proj_lat,proj_h,cs2cs_lon,cs2cs_lat
             the full Molodensky shift from the international ellipsoid
             (a = 6378388 m, 1/f = 297) to WGS 84 moved by -87, -98, -121 m,
             from cct with PROJ's molodensky operation, and the same datum
             change done by cs2cs through geocentric coordinates
             (+towgs84), which differs from Molodensky's series by a few
             centimetres.

The table comes in groups, each opened by a line "# group NAME": random
positions (latitudes -80 .. 84 for UTM), and the edges worth naming: zone
borders, the equator, the band edges, and the wider zones of southern
Norway and Svalbard.

The seed is fixed, so the tables are reproducible:

  python3 make_coordinates.py
"""

import os
import random
import subprocess

SEED = 20261212
HERE = os.path.dirname(os.path.abspath(__file__))

SOURCE_A = 6378388.0
SOURCE_RF = 297.0
WGS84_A = 6378137.0
WGS84_RF = 298.257223563
SHIFT = (-87.0, -98.0, -121.0)


def run(args, lines):
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    result = out.stdout.splitlines()
    assert len(result) == len(lines), (args, len(result), len(lines))
    return result


def utm_groups(rng):
    groups = {"random": [(rng.uniform(-80.0, 84.0), rng.uniform(-180.0, 180.0)) for _ in range(1000)]}
    edges = []
    # Zone borders, just either side of them and on them.
    for lon in (-180.0, -174.0, -6.0, 0.0, 6.0, 174.0, 179.999999):
        for d in (0.0, 1e-7, -1e-7):
            edges.append((rng.uniform(-79.0, 83.0), lon + d if -180.0 <= lon + d < 180.0 else lon))
    # The equator and the band edges.
    for lat in (0.0, 1e-9, -1e-9, -80.0, -72.0, -8.0, 8.0, 56.0, 64.0, 71.999999, 72.0, 83.999999):
        edges.append((lat, rng.uniform(-180.0, 180.0)))
    # Southern Norway (zone 32 from 3 E) and Svalbard (zones 31, 33, 35, 37).
    for lat in (56.0, 60.0, 63.999999):
        for lon in (2.999999, 3.0, 5.0, 11.999999, 12.0):
            edges.append((lat, lon))
    for lat in (72.0, 78.0, 83.999999):
        for lon in (0.0, 8.999999, 9.0, 20.999999, 21.0, 32.999999, 33.0, 41.999999, 42.0):
            edges.append((lat, lon))
    groups["edges"] = edges
    return groups


def write_utm(rng):
    groups = utm_groups(rng)
    with open(os.path.join(HERE, "utm.csv"), "w") as out:
        out.write("# Made by make_coordinates.py from GeoConvert; see there.\n")
        for name, points in groups.items():
            lines = ["%.12f %.12f" % p for p in points]
            utm = run(["GeoConvert", "-u", "-p", "3"], lines)
            mgrs = run(["GeoConvert", "-m"], lines)
            back = run(["GeoConvert", "-g", "-p", "9"], utm)
            out.write("# group %s\n" % name)
            for (lat, lon), u, m, b in zip(points, utm, mgrs, back):
                zone_text, easting, northing = u.split()
                back_lat, back_lon = b.split()
                out.write("%.12f,%.12f,%d,%s,%s,%s,%s,%s,%s\n" % (
                    lat, lon, int(zone_text[:-1]), zone_text[-1], easting, northing, m[2], back_lat, back_lon))


def write_datum(rng):
    points = [(rng.uniform(-180.0, 180.0), rng.uniform(-89.0, 89.0), rng.uniform(-100.0, 5000.0))
              for _ in range(200)]
    points.insert(0, (8.25, 47.5, 0.0))
    lines = ["%.12f %.12f %.4f" % p for p in points]
    da = WGS84_A - SOURCE_A
    df = 1.0 / WGS84_RF - 1.0 / SOURCE_RF
    cct = run(["cct", "-d", "9", "+proj=molodensky", "+a=%r" % SOURCE_A, "+rf=%r" % SOURCE_RF,
               "+da=%r" % da, "+df=%r" % df, "+dx=%r" % SHIFT[0], "+dy=%r" % SHIFT[1], "+dz=%r" % SHIFT[2]],
              [line + " 0" for line in lines])
    cs2cs = run(["cs2cs", "-f", "%.10f", "+proj=longlat", "+a=%r" % SOURCE_A, "+rf=%r" % SOURCE_RF,
                 "+towgs84=%r,%r,%r" % SHIFT, "+to", "+proj=longlat", "+datum=WGS84"], lines)
    with open(os.path.join(HERE, "datum.csv"), "w") as out:
        out.write("# Made by make_coordinates.py from cct and cs2cs; see there.\n")
        for (lon, lat, h), c, s in zip(points, cct, cs2cs):
            plon, plat, ph = c.split()[:3]
            slon, slat = s.split()[:2]
            out.write("%.12f,%.12f,%.4f,%s,%s,%s,%s,%s\n" % (lon, lat, h, plon, plat, ph, slon, slat))


def main():
    rng = random.Random(SEED)
    write_utm(rng)
    write_datum(rng)


if __name__ == "__main__":
    main()
