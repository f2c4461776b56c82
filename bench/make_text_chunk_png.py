#!/usr/bin/env python3
"""Writes a PNG of 1 x 1 grey pixel that carries COUNT zTXt chunks, each of
which inflates to 8 MB (libpng's default limit of a chunk): a picture whose
bytes cost little and whose text, were it inflated, costs gigabytes. The
map import's decoder is measured on it (its time and peak memory).

Usage: make_text_chunk_png.py OUT.png [COUNT]   (default 998: 7.8 MB)
Standard library only; the same file every time.
"""

import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 998
    text = zlib.compress(b"\0" * (8 * 1000 * 1000 - 16), 9)
    parts = [b"\x89PNG\r\n\x1a\n", chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))]
    for i in range(count):
        parts.append(chunk(b"zTXt", b"Comment%d\0\0" % i + text))
    parts += [chunk(b"IDAT", zlib.compress(b"\0\0")), chunk(b"IEND", b"")]
    with open(out, "wb") as handle:
        handle.write(b"".join(parts))


if __name__ == "__main__":
    main()
