#!/usr/bin/env python3
"""Writes the raster test sheets of this folder with the standard library only.

Each sheet is a header "NAME.mph" and a tile file "NAME.mpr". The tile coder
here is written from the stream layout alone, apart from the program's own,
so that the tests compare two coders. record_crc.txt holds, per sheet, the
CRC-32 of the 2784-byte header record the reader must build.

It also writes the seeds of the raster fuzz target (tests/fuzz/FuzzRaster.cpp)
into tests/fuzz/corpus/raster: tile streams, headers and whole sheets.

Usage: make_sheets.py [FOLDER]   (default: the folder of this script)
"""

import os
import random
import struct
import sys
import zlib


# ---- the tile coder ----

def width_of(previous):
    if previous < 2:
        return 2
    if previous >= 64:
        return 8
    return previous.bit_length() + 1


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.free = 8

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            if self.free == 8:
                self.out.append(0)
            bit = (value >> i) & 1
            self.free -= 1
            self.out[-1] |= bit << self.free
            if self.free == 0:
                self.free = 8

    def align(self):
        self.free = 8


def encode(data):
    if not data:
        return b""
    flags = set()
    i = 0
    while i < len(data):
        j = i + 1
        while j < len(data) and data[j] == data[i]:
            j += 1
        run = j - i
        while run > 0:
            piece = min(run, 255)
            if piece >= 2:
                flags.add((piece, data[i]))
            run -= piece
        i = j
    runs = []
    for length in range(255, 1, -1):
        for value in range(256):
            if (length, value) in flags and len(runs) < 255:
                runs.append((value, length))
    symbol_of = {(l, v): 256 + k for k, (v, l) in enumerate(runs)}

    bits = Bits()
    bits.put(len(runs), 8)
    for j, (value, length) in enumerate(runs):
        bits.put(value, 8)
        if j == 0:
            bits.put(length, 8)
            continue
        previous = runs[j - 1][1]
        if previous <= 2:
            continue
        if previous >= 128:
            bits.put(length, 8)
        elif length == previous:
            bits.put(1, 1)
        else:
            bits.put(length, width_of(previous))
        if length == 2:
            bits.align()
    bits.align()

    dictionary = {}
    next_code = 256 + len(runs)
    width = 9
    omega = None
    i = 0
    while i < len(data):
        value = data[i]
        count = 1
        while count < 255 and i + count < len(data) and data[i + count] == value:
            count += 1
        if count >= 2 and (count, value) in symbol_of:
            symbol = symbol_of[(count, value)]
            i += count
        else:
            symbol = value
            i += 1
        if omega is None:
            omega = symbol
            continue
        if (omega, symbol) in dictionary:
            omega = dictionary[(omega, symbol)]
            continue
        bits.put(omega, width)
        if next_code < 4096:
            dictionary[(omega, symbol)] = next_code
            if next_code >= (1 << width) and width < 12:
                width += 1
                bits.align()
            next_code += 1
        omega = symbol
    bits.put(omega, width)
    return bytes(bits.out)


# ---- the header ----

KIND_UTM, KIND_LATLON, KIND_GK = 2, 4, 7


class Sheet:
    def __init__(self, name, tile_w, tile_h, across, down, bits):
        self.name = name
        self.tile_w, self.tile_h, self.across, self.down, self.bits = tile_w, tile_h, across, down, bits
        self.kind = 0
        self.compression = 2
        self.georef = 1
        self.datum = 2
        self.word2 = 0
        self.projection = 2
        self.mx = self.my = 0.0
        self.meridian = 0
        self.lcc = (0.0, 0.0, 0.0)
        self.scale = 0
        self.ppmm = 0.0
        self.grid = (0, 0)
        self.points = []          # (px, py, kind, datum, c1, c2)
        self.palette = []         # (r, g, b)

    def tile_bytes(self):
        return (self.tile_w * self.tile_h * self.bits + 7) // 8

    def header(self, big=False):
        e = ">" if big else "<"
        out = bytearray(b"MM\0\0" if big else b"II\0\0")

        def rec(tag, typ, count, data):
            out.extend(struct.pack(e + "HHI", tag, typ, count))
            out.extend(data)

        rec(100, 300, 1, struct.pack(e + "5i", self.tile_w, self.tile_h, self.across, self.down, self.bits))
        rec(110, 4, 1, struct.pack(e + "I", self.kind))
        rec(111, 4, 1, struct.pack(e + "I", self.compression))
        rec(112, 4, 1, struct.pack(e + "I", 0 if self.georef else 7))
        block = bytearray(512)
        struct.pack_into(e + "3I", block, 0, self.datum, self.word2, self.projection)
        if self.projection in (2, 3, 9, 100):
            struct.pack_into(e + "dd", block, 16, self.mx, self.my)
            struct.pack_into(e + "h", block, 480, self.meridian)
        elif self.projection == 4:
            struct.pack_into(e + "ddd", block, 16, *self.lcc)
        rec(120, 200, 1, block)
        rec(121, 2, 1, self.name.encode("cp1252").ljust(256, b"\0"))
        if self.scale:
            rec(130, 4, 1, struct.pack(e + "i", self.scale))
        if self.ppmm:
            rec(131, 5, 1, struct.pack(e + "d", self.ppmm))
        if self.grid != (0, 0):
            rec(132, 800, 1, struct.pack(e + "3i", self.grid[0], self.grid[1], 0))
        if self.points:
            data = b"".join(struct.pack(e + "4i2d", *p) + bytes(32) for p in self.points)
            rec(141, 101, len(self.points), data)
        rec(150, 3, 1, struct.pack(e + "h", len(self.palette)))
        if self.palette:
            data = bytearray()
            for i in range(256):
                r, g, b = self.palette[i] if i < len(self.palette) else (0, 0, 0)
                data.extend(struct.pack(e + "3H", r, g, b))
            rec(151, 400, 1, data)
        rec(160, 700, 1, struct.pack(e + "H", 0x31) + bytes(6) + b"Single-Layer".ljust(40, b"\0"))
        rec(199, 1, 1, b"\0")
        return bytes(out)

    def record(self, big=False):
        """The 2784-byte record the reader builds (machine order: little)."""
        r = bytearray(2784)
        r[0:len(self.name)] = self.name.encode("cp1252")
        r[256] = 1 if big else 0
        struct.pack_into("<3I", r, 260, self.kind, self.compression, 1 if self.georef else 0)
        struct.pack_into("<2i3I2iI", r, 276, self.tile_w, self.tile_h, self.across, self.down, self.bits,
                         self.across * self.tile_w, self.down * self.tile_h, self.tile_bytes())
        struct.pack_into("<3I", r, 308, self.datum, self.word2, self.projection)
        if self.projection in (2, 3, 9, 100):
            struct.pack_into("<ddh", r, 320, self.mx, self.my, self.meridian)
        elif self.projection == 4:
            struct.pack_into("<3d", r, 344, *self.lcc)
        struct.pack_into("<i", r, 696, self.scale)
        struct.pack_into("<d2iI", r, 704, self.ppmm, self.grid[0], self.grid[1], len(self.points))
        for i, p in enumerate(self.points):
            struct.pack_into("<4i2d", r, 728 + 32 * i, *p)
        struct.pack_into("<h", r, 1752, len(self.palette))
        for i, (red, green, blue) in enumerate(self.palette):
            struct.pack_into("4B", r, 1754 + 4 * i, blue, green, red, 0)
        return bytes(r)

    def tile_file(self, tiles, big=False):
        """tiles: row-major list of stored bytes or None (absent)."""
        e = ">" if big else "<"
        count = self.across * self.down
        index = bytearray(8 * count)
        data = bytearray()
        offset = 8 * count
        for i, stored in enumerate(tiles):
            if stored is None:
                continue
            struct.pack_into(e + "II", index, 8 * i, offset + len(data), len(stored))
            data.extend(stored)
        return bytes(index + data)


def store(sheet, pixels):
    """The stored form of a tile as the writer keeps it: compressed when
    that is smaller than the raw tile, else raw."""
    packed = encode(pixels)
    return packed if len(packed) < sheet.tile_bytes() else bytes(pixels)


def write(folder, name, header, tiles):
    with open(os.path.join(folder, name + ".mph"), "wb") as f:
        f.write(header)
    if tiles is not None:
        with open(os.path.join(folder, name + ".mpr"), "wb") as f:
            f.write(tiles)


def thirty_byte_tile(sheet, rng):
    """A tile whose compressed form is exactly 30 bytes."""
    size = sheet.tile_bytes()
    for distinct in range(1, size):
        head = bytes(rng.randrange(256) for _ in range(distinct))
        pixels = head + bytes([7]) * (size - distinct)
        if len(encode(pixels)) == 30:
            return pixels
    raise SystemExit("no 30-byte tile")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(50)
    crcs = []

    # An 8-bit UTM sheet of 3 x 2 tiles of 16 x 8: compressed, raw, absent,
    # a 30-byte tile, a random tile (stored raw) and stripes.
    m = Sheet("Testblatt 8 Bit", 16, 8, 3, 2, 8)
    m.projection, m.meridian, m.mx, m.my = 2, 32, 10.0, 10.0
    m.scale, m.ppmm = 50000, 4.0
    m.points = [(0, 0, KIND_UTM, 2, 500000.0, 5500000.0), (24, 8, KIND_UTM, 2, 500240.0, 5499920.0)]
    m.palette = [(255, 255, 255), (0, 0, 0), (200, 30, 40), (10, 120, 250)]
    size = m.tile_bytes()
    pictures = [
        bytes((x * x + 3 * y) // 5 % 4 for y in range(8) for x in range(16)),
        bytes(rng.randrange(4) for _ in range(size)),
        None,
        thirty_byte_tile(m, rng),
        bytes(rng.randrange(256) for _ in range(size)),
        bytes((y % 2) * 3 for y in range(8) for x in range(16)),
    ]
    stored = [None if p is None else store(m, p) for p in pictures]
    stored[1] = pictures[1]  # raw although it would compress
    assert 30 < len(stored[0]) < size and len(stored[5]) < 30
    write(folder, "map8", m.header(), m.tile_file(stored))
    write(folder, "map8mm", m.header(big=True), m.tile_file(stored, big=True))
    with open(os.path.join(folder, "map8.pixels"), "wb") as f:
        for p in pictures:
            f.write(p if p is not None else bytes(size))
    crcs.append(("map8", zlib.crc32(m.record())))
    crcs.append(("map8mm", zlib.crc32(m.record(big=True))))

    # A 4-bit sheet of odd tile width (7 x 3 pixels: 11 bytes a tile) and a
    # 24-bit sheet of one tile, stored raw with the red block first.
    f4 = Sheet("odd4", 7, 3, 1, 1, 4)
    f4.projection, f4.meridian, f4.mx, f4.my = 100, 0, 100.0, 100.0
    f4.points = [(3, 1, KIND_LATLON, 2, 48.0, 11.0)]
    f4.palette = [(i * 16, i * 16, i * 16) for i in range(16)]
    write(folder, "odd4", f4.header(), f4.tile_file([bytes(range(11))]))
    crcs.append(("odd4", zlib.crc32(f4.record())))
    rgb = Sheet("rgb", 4, 2, 1, 1, 24)
    rgb.projection, rgb.meridian, rgb.mx, rgb.my = 2, 33, 1.0, 1.0
    rgb.points = [(0, 0, KIND_UTM, 2, 400000.0, 5000000.0)]
    write(folder, "rgb", rgb.header(), rgb.tile_file([bytes(range(24))]))

    # A text header: Gauss-Krueger strip 3, one point per kind of key.
    text = (
        "[General]\r\nEndian = II\r\nKompMode=KOMP_LZW3\r\n"
        "[Pixel]\r\nKlen_XY=16 8\r\nKacheln_XY = 3 2\r\nBitsProPixel=8\r\nPixelProByte=1\r\n"
        "[ProjParameter]\r\nScale=25000\r\nResLpmm=4.5\r\nGeoDatum=GER\r\nProjektion=GAUKRU\r\n"
        "MeterPixRechts=2.5\r\nMeterPixHoch=2.5\r\nMerid=9\r\n"
        "[Referenz]\r\nAnzRefPunkte=3\r\nRefKoord01=3500000.5 5400000.25\r\nKoordTyp01=GK\r\n"
        "GeoDatum01=GER\r\nRefPixXY01=24 8\r\nRefKoord02=48.5 9.25\r\nKoordTyp02=GKX\r\nGeoDatum02=Mars\r\n"
        "RefPixXY02=0 0\r\nKoordTyp03=UTM\r\n"
        "[Option]\r\nKartentyp=0\r\nBlattInfo=FALSE\r\nName=Textblatt\r\n"
        "[ColorRGB]\r\nAnzahlFarben=3\r\nRGB000=1 2 3\r\nRGB001=bad\r\nRGB002=250 251 252\r\n")
    write(folder, "text", text.encode("cp1252"), None)

    # Elevation sheets, UTM 32, 10 m grid, 16 x 16 samples: h = -50 + x + 2 y
    # metres at pixel (x, y) of "dem", signed 16-bit little-endian; its sample
    # (5, 5) has no data. "dem2" continues the same surface 15 samples further
    # east; "demdup" has the name of "dem" but 1000 m more; "dem8" is an
    # 8-bit sheet declared as elevation model; "map16" holds the samples of
    # "dem" in a sheet declared as map, which no picture shows.
    def dem_sheet(name, shift, extra=0, bits=16, kind=1):
        d = Sheet(name, 8, 8, 2, 2, bits)
        d.kind, d.projection, d.meridian, d.grid = kind, 2, 32, (10, 10)
        d.points = [(0, 0, KIND_UTM, 2, 500000.0 + 10 * shift, 5500000.0)]
        if kind == 0:
            # A map is measured in metres per pixel, not by a grid.
            d.mx = d.my = 10.0
        tiles = []
        for row in range(2):
            for col in range(2):
                samples = bytearray()
                for y in range(8):
                    for x in range(8):
                        px, py = col * 8 + x, row * 8 + y
                        if bits == 8:
                            samples.append(px + py)
                        elif shift == 0 and extra == 0 and (px, py) == (5, 5):
                            samples.extend(b"\x00\x80")
                        else:
                            samples.extend(struct.pack("<h", -50 + px + shift + 2 * py + extra))
                tiles.append(store(d, bytes(samples)))
        return d, tiles

    for file, name, shift, extra, bits, kind in (("dem", "dem", 0, 0, 16, 1), ("dem2", "dem2", 15, 0, 16, 1),
                                                 ("demdup", "dem", 0, 1000, 16, 1), ("dem8", "dem8", 0, 0, 8, 1),
                                                 ("map16", "map16", 0, 0, 16, 0)):
        d, tiles = dem_sheet(name, shift, extra, bits, kind)
        write(folder, file, d.header(), d.tile_file(tiles))
        if file == "dem":
            crcs.append(("dem", zlib.crc32(d.record())))

    with open(os.path.join(folder, "record_crc.txt"), "w") as f:
        for name, crc in crcs:
            f.write("%s %u\n" % (name, crc))

    if len(sys.argv) <= 1:
        write_fuzz_seeds(folder, stored)


def write_fuzz_seeds(folder, map8_tiles):
    seeds = os.path.join(folder, "..", "..", "fuzz", "corpus", "raster")
    os.makedirs(seeds, exist_ok=True)

    def read(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    def seed(name, data):
        with open(os.path.join(seeds, name), "wb") as f:
            f.write(data)

    # Mode 0: a tile stream and the capacity less one.
    seed("tile_map8", b"\0" + struct.pack("<H", 127) + map8_tiles[0])
    seed("tile_map8_short", b"\0" + struct.pack("<H", 40) + map8_tiles[3])
    seed("tile_one_colour", b"\0" + struct.pack("<H", 65535) + encode(bytes([9]) * 65536))
    # Mode 1: header files.
    for name in ("map8mm", "text", "dem"):
        seed("header_" + name, b"\1" + read(name + ".mph"))
    # Mode 2: whole sheets.
    for name in ("map8", "map8mm", "dem", "odd4", "rgb"):
        header = read(name + ".mph")
        seed("sheet_" + name, b"\2" + struct.pack("<H", len(header)) + header + read(name + ".mpr"))


if __name__ == "__main__":
    main()
