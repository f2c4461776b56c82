#!/usr/bin/env python3
"""Writes the two tiles of the address test map as OSM XML, and a text list of
their house numbers for the tests.

Usage: make_address_town.py WEST.osm EAST.osm HOUSES.txt

West tile (country Testland): the village Testdorf (region Nordkreis) with
the streets Weg (odd numbers 1-15 on one side with a gap at 9, even 2-12 on
the other), Ring (even numbers 2-10 only), Allee and Gartenstrasse (no
numbers) and Hauptstrasse, and the village Oberheim with a Hauptstrasse of
its own (a road name in two cities), Muehlgasse (no numbers) and
Bergstrasse. Weg, Ring, Allee and Gartenstrasse of Testdorf and Oberheim's
Hauptstrasse and Muehlgasse carry the postcode "5611 CA"; of them only the
roads without numbers have a single city and ZIP code.
East tile: Testdorf again (same name, country and region, a street
Kirchplatz), and in the country Otherland the town Fremdstadt with the
streets Markt and Lindenweg, postcode 80331, and 210 restaurants named
"Diner <n>".

HOUSES.txt has one line per house-number node:
  <city>|<street>|<number>|<lat>|<lon>
"""

import sys


class Osm:
    def __init__(self, lat0, lon0):
        self.lat0, self.lon0 = lat0, lon0
        self.nodes = []   # (id, lat, lon, tags)
        self.ways = []    # (id, node ids, tags)

    def node(self, lat, lon, tags=None):
        nid = len(self.nodes) + 1
        self.nodes.append((nid, self.lat0 + lat, self.lon0 + lon, tags or {}))
        return nid

    def way(self, points, tags):
        self.ways.append((1000 + len(self.ways), [self.node(*p) for p in points], tags))

    def write(self, path):
        def esc(text):
            return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                    .replace('"', "&quot;").replace("'", "&apos;"))

        lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="make_address_town">',
                 '  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
                 % (self.lat0 - 0.001, self.lon0 - 0.001, self.lat0 + 0.02, self.lon0 + 0.03)]
        for nid, lat, lon, tags in self.nodes:
            attrs = 'id="%d" version="1" lat="%.7f" lon="%.7f"' % (nid, lat, lon)
            if not tags:
                lines.append("  <node %s/>" % attrs)
                continue
            lines.append("  <node %s>" % attrs)
            lines += ['    <tag k="%s" v="%s"/>' % (esc(k), esc(v)) for k, v in tags.items()]
            lines.append("  </node>")
        for wid, ids, tags in self.ways:
            lines.append('  <way id="%d" version="1">' % wid)
            lines += ['    <nd ref="%d"/>' % i for i in ids]
            lines += ['    <tag k="%s" v="%s"/>' % (esc(k), esc(v)) for k, v in tags.items()]
            lines.append("  </way>")
        lines.append("</osm>")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


def main():
    west_path, east_path, houses_path = sys.argv[1], sys.argv[2], sys.argv[3]
    houses = []

    def street(osm, lat, lon0, lon1, name, city, country, region=None, postcode=None, north=(), south=()):
        """A west-east street at lat with house numbers north and south of it,
        spread evenly along it."""
        tags = {"highway": "residential", "name": name, "addr:city": city, "addr:country": country}
        if region:
            tags["addr:region"] = region
        if postcode:
            tags["addr:postcode"] = postcode
        osm.way([(lat, lon0), (lat, (lon0 + lon1) / 2), (lat, lon1)], tags)
        for numbers, side in ((north, 0.00012), (south, -0.00012)):
            count = len(numbers)
            for i, n in enumerate(numbers):
                lon = lon0 + (lon1 - lon0) * (i + 0.5) / max(count, 1)
                ntags = {"addr:housenumber": str(n), "addr:street": name, "addr:city": city,
                         "addr:country": country}
                osm.node(lat + side, lon, ntags)
                houses.append((city, name, n, osm.lat0 + lat + side, osm.lon0 + lon))

    def place(osm, lat, lon, kind, name, country, region=None):
        tags = {"place": kind, "name": name, "addr:country": country}
        if region:
            tags["addr:region"] = region
        osm.node(lat, lon, tags)

    west = Osm(47.80, 9.60)
    place(west, 0.003, 0.002, "village", "Testdorf", "Testland", "Nordkreis")
    street(west, 0.002, 0.000, 0.004, "Weg", "Testdorf", "Testland", "Nordkreis", "5611 CA",
           north=[1, 3, 5, 7, 11, 13, 15], south=[2, 4, 6, 8, 10, 12])
    street(west, 0.004, 0.000, 0.004, "Ring", "Testdorf", "Testland", "Nordkreis", "5611 CA",
           south=[2, 4, 6, 8, 10])
    west.way([(0.0005, 0.005), (0.0045, 0.005)],
             {"highway": "residential", "name": "Allee", "addr:city": "Testdorf", "addr:country": "Testland",
              "addr:region": "Nordkreis", "addr:postcode": "5611 CA"})
    west.way([(0.0005, 0.006), (0.0045, 0.006)],
             {"highway": "residential", "name": "Gartenstrasse", "addr:city": "Testdorf",
              "addr:country": "Testland", "addr:region": "Nordkreis", "addr:postcode": "5611 CA"})
    street(west, 0.006, 0.000, 0.004, "Hauptstrasse", "Testdorf", "Testland", "Nordkreis",
           north=[1, 3, 5, 7, 9], south=[2, 4, 6, 8])
    place(west, 0.013, 0.002, "village", "Oberheim", "Testland", "Suedkreis")
    street(west, 0.012, 0.000, 0.004, "Hauptstrasse", "Oberheim", "Testland", "Suedkreis", "5611 CA",
           north=[21, 23, 25], south=[22, 24])
    west.way([(0.011, 0.005), (0.015, 0.005)],
             {"highway": "residential", "name": "Muehlgasse", "addr:city": "Oberheim", "addr:country": "Testland",
              "addr:region": "Suedkreis", "addr:postcode": "5611 CA"})
    street(west, 0.014, 0.000, 0.004, "Bergstrasse", "Oberheim", "Testland", "Suedkreis",
           north=[1, 3], south=[2])
    west.write(west_path)

    east = Osm(47.80, 9.65)
    place(east, 0.003, 0.001, "village", "Testdorf", "Testland", "Nordkreis")
    street(east, 0.002, 0.000, 0.004, "Kirchplatz", "Testdorf", "Testland", "Nordkreis",
           north=[1, 3, 5], south=[2, 4])
    place(east, 0.013, 0.010, "town", "Fremdstadt", "Otherland")
    street(east, 0.012, 0.006, 0.012, "Markt", "Fremdstadt", "Otherland", None, "80331",
           north=[1, 3, 5, 7], south=[2, 4, 6, 8])
    street(east, 0.014, 0.006, 0.012, "Lindenweg", "Fremdstadt", "Otherland", None, "80331",
           north=[11, 13], south=[10, 12, 14])
    for i in range(210):
        east.node(0.016 + 0.0002 * (i // 15), 0.006 + 0.0004 * (i % 15),
                  {"amenity": "restaurant", "name": "Diner %d" % (i + 1)})
    east.write(east_path)

    with open(houses_path, "w", encoding="utf-8") as f:
        for city, name, n, lat, lon in houses:
            f.write("%s|%s|%d|%.7f|%.7f\n" % (city, name, n, lat, lon))


if __name__ == "__main__":
    main()
