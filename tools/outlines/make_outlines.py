#!/usr/bin/python3
"""Writes the built-in coastlines coast136.bin and coast138.bin.

Source: the Natural Earth coastlines (public domain) as shipped by the Debian
package r-cran-rnaturalearthdata, read straight from the package's R data
base with the Python standard library (R itself is not run).

  coast136.bin  the 1:110m coastline, drawn at every scale;
  coast138.bin  the islands of the 1:50m coastline that the 1:110m set lacks,
                drawn only when zoomed in (up to 20,000 metres per pixel).

Record format (big-endian, no file header, records to the end of the file):
  byte 0      0
  byte 1      point count n (at most 100 here)
  bytes 2-17  float32 largest latitude, smallest latitude, largest longitude,
              smallest longitude of the record's points
  bytes 18-21 0
  then n points, each float32 latitude and float32 longitude in degrees.
A long line is cut into records of at most 100 points, each record starting
with the last point of the one before, so the line stays connected. The file
ends with a record of count 0.

Usage: tools/outlines/make_outlines.py [--data PATH/Rdata.rdb] [--out DIR]
The generated files are committed in res/outlines; run this only to make them
anew.
"""

import argparse
import lzma
import math
import os
import struct
import sys
import zlib

DEFAULT_DATA = "/usr/lib/R/site-library/rnaturalearthdata/data/Rdata.rdb"
# res/outlines of the project, where the program's resources are compiled from.
DEFAULT_OUT = os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res", "outlines"))
MAX_POINTS = 100


# --- R serialisation (XDR format, versions 2 and 3) -------------------------

class RReader:
    """Reads the subset of R's serialisation format that data objects use."""

    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.refs = []

    def int32(self):
        value = struct.unpack_from(">i", self.data, self.pos)[0]
        self.pos += 4
        return value

    def length(self):
        n = self.int32()
        if n == -1:  # long vector
            n = (self.int32() << 32) + self.int32()
        return n

    def read(self):
        if self.data[:2] != b"X\n":
            raise ValueError("not an XDR serialisation")
        self.pos = 2
        version = self.int32()
        self.int32()  # writer version
        self.int32()  # minimal reader version
        if version == 3:
            size = self.int32()  # native encoding name
            self.pos += size
        return self.item()

    def item(self):
        flags = self.int32()
        kind = flags & 0xFF
        has_attr = flags & (1 << 9)
        has_tag = flags & (1 << 10)
        if kind == 254:  # NILVALUE
            return None
        if kind in (253, 252, 251, 250, 242, 241):  # environments and markers
            return ("special", kind)
        if kind == 255:  # reference to an earlier symbol or environment
            index = flags >> 8
            if index == 0:
                index = self.int32()
            return self.refs[index - 1]
        if kind in (247, 249, 248):  # persistent name, namespace, package
            self.int32()
            names = [self.item() for _ in range(self.int32())]
            obj = ("name", names)
            self.refs.append(obj)
            return obj
        if kind == 1:  # symbol
            slot = len(self.refs)
            self.refs.append(None)
            obj = ("sym", self.item())
            self.refs[slot] = obj
            return obj
        if kind == 4:  # environment
            obj = {"env": True}
            self.refs.append(obj)
            self.int32()  # locked
            obj["enclos"] = self.item()
            obj["frame"] = self.item()
            obj["hashtab"] = self.item()
            obj["attr"] = self.item()
            return obj
        if kind in (2, 3, 5, 6, 17):  # pairlist-like nodes
            attr = self.item() if has_attr else None
            tag = self.item() if has_tag else None
            car = self.item()
            cdr = self.item()
            return {"pairlist": True, "tag": tag, "car": car, "cdr": cdr, "attr": attr}
        if kind == 9:  # CHARSXP
            n = self.int32()
            if n == -1:
                return None
            text = self.data[self.pos:self.pos + n].decode("utf-8", "replace")
            self.pos += n
            return text
        if kind in (10, 13):  # logical, integer
            n = self.length()
            value = struct.unpack_from(">%di" % n, self.data, self.pos)
            self.pos += 4 * n
        elif kind == 14:  # double
            n = self.length()
            value = struct.unpack_from(">%dd" % n, self.data, self.pos)
            self.pos += 8 * n
        elif kind == 15:  # complex
            n = self.length()
            value = struct.unpack_from(">%dd" % (2 * n), self.data, self.pos)
            self.pos += 16 * n
        elif kind in (16, 19, 20):  # strings, list, expression
            value = [self.item() for _ in range(self.length())]
        elif kind == 24:  # raw
            n = self.length()
            value = self.data[self.pos:self.pos + n]
            self.pos += n
        elif kind == 25:  # S4 object: only attributes
            value = None
        elif kind == 238:  # ALTREP: class, state, attributes
            info = self.item()
            state = self.item()
            attr = self.item()
            return {"altrep": info, "state": state, "attr": attr}
        else:
            raise ValueError("unsupported R type %d" % kind)
        attr = self.item() if has_attr else None
        return {"type": kind, "value": value, "attr": attr}


def attributes(obj):
    """The attribute pairlist of an object as a dict name -> value."""
    out = {}
    node = obj.get("attr") if isinstance(obj, dict) else None
    while isinstance(node, dict) and node.get("pairlist"):
        tag = node["tag"]
        out[tag[1] if tag else None] = node["car"]
        node = node["cdr"]
    return out


class LazyLoadDb:
    """An R lazy-load data base: Rdata.rdx (index) and Rdata.rdb (objects)."""

    def __init__(self, rdb_path):
        with open(rdb_path[:-1] + "x", "rb") as f:
            index = RReader(zlib.decompress(f.read(), 31)).read()
        with open(rdb_path, "rb") as f:
            self.blob = f.read()
        variables = index["value"][0]
        names = attributes(variables)["names"]["value"]
        self.entries = {name: tuple(e["value"]) for name, e in zip(names, variables["value"])}

    def load(self, name):
        offset, size = self.entries[name]
        record = self.blob[offset:offset + size]
        kind = record[4:5]
        if kind == b"Z":  # raw LZMA2 stream
            raw = lzma.LZMADecompressor(lzma.FORMAT_RAW,
                                        filters=[{"id": lzma.FILTER_LZMA2, "preset": 6}]
                                        ).decompress(record[5:])
        elif kind == b"2":
            import bz2
            raw = bz2.decompress(record[5:])
        elif kind == b"0":
            raw = record[5:]
        else:  # zlib without a type byte
            raw = zlib.decompress(record[4:])
        return RReader(raw).read()


def spatial_lines(obj):
    """The lines of an sp SpatialLinesDataFrame as lists of (lon, lat)."""
    out = []
    for lines in attributes(obj)["lines"]["value"]:
        for line in attributes(lines)["Lines"]["value"]:
            coords = attributes(line)["coords"]["value"]
            n = len(coords) // 2  # column-major matrix: x column, then y column
            out.append(list(zip(coords[:n], coords[n:])))
    return out


# --- selecting and writing ---------------------------------------------------

CELL = 0.25  # degrees


def covered_cells(lines):
    """Grid cells touched by the lines, sampled every 0.05 degrees."""
    cells = set()
    for pts in lines:
        for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
            steps = max(1, int(math.hypot(x2 - x1, y2 - y1) / 0.05))
            for k in range(steps + 1):
                x = x1 + (x2 - x1) * k / steps
                y = y1 + (y2 - y1) * k / steps
                cells.add((math.floor(x / CELL), math.floor(y / CELL)))
    return cells


def is_near(cells, x, y):
    cx, cy = math.floor(x / CELL), math.floor(y / CELL)
    return any((cx + i, cy + j) in cells for i in (-1, 0, 1) for j in (-1, 0, 1))


def missing_lines(detailed, coarse):
    """The detailed lines of which less than half lies near a coarse line."""
    cells = covered_cells(coarse)
    return [pts for pts in detailed
            if sum(is_near(cells, x, y) for x, y in pts) < 0.5 * len(pts)]


def record(points):
    lats = [lat for _, lat in points] or [0.0]
    lons = [lon for lon, _ in points] or [0.0]
    out = bytearray(struct.pack(">BBffffI", 0, len(points), max(lats), min(lats),
                                max(lons), min(lons), 0))
    for lon, lat in points:
        out += struct.pack(">ff", lat, lon)
    return bytes(out)


def write_outline(path, lines):
    out = bytearray()
    parts = points = 0
    for pts in lines:
        if len(pts) < 2:
            continue
        start = 0
        while start < len(pts) - 1:
            piece = pts[start:start + MAX_POINTS]
            out += record(piece)
            parts += 1
            points += len(piece)
            start += MAX_POINTS - 1
    out += record([])
    with open(path, "wb") as f:
        f.write(out)
    print("%s: %d records, %d points, %d bytes" % (path, parts + 1, points, len(out)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=DEFAULT_DATA,
                        help="Rdata.rdb of r-cran-rnaturalearthdata")
    parser.add_argument("--out", default=DEFAULT_OUT,
                        help="folder for coast136.bin and coast138.bin (default: res/outlines)")
    args = parser.parse_args()
    if not os.path.exists(args.data):
        sys.exit("%s not found: apt-get install r-cran-rnaturalearthdata" % args.data)
    db = LazyLoadDb(args.data)
    coarse = spatial_lines(db.load("coastline110"))
    detailed = spatial_lines(db.load("coastline50"))
    write_outline(os.path.join(args.out, "coast136.bin"), coarse)
    write_outline(os.path.join(args.out, "coast138.bin"), missing_lines(detailed, coarse))


if __name__ == "__main__":
    main()
