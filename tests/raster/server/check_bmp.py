#!/usr/bin/env python3
"""A second reader of the bitmaps the map export writes.

    check_bmp.py FILE...
        Checks each file: the file header, the 40-byte info header (sizes,
        width, height, one plane, 4, 8 or 24 bits, no compression, image size,
        colours used), the palette, and the rows, stored bottom-up and padded to
        a multiple of 4 bytes with zero bytes. In a 4-bit file of odd width the
        last pixel of a row is the high nibble of its byte; the low nibble is 0.
        A palette index must name a palette entry.

    check_bmp.py --export-with PROGRAM [ARG...]
        Runs PROGRAM with KV_BMP_OUTPUT_DIR naming a fresh temporary folder,
        checks every .bmp it leaves there, and asks for a 4-bit file of odd
        width, an 8-bit file and a 24-bit file among them.

Prints what is wrong and exits 1 on any fault; uses the standard library only.
"""

import os
import struct
import subprocess
import sys
import tempfile

FILE_HEADER = 14
INFO_HEADER = 40


def check(data):
    """The faults of the bitmap's bytes (empty when it is sound) and what it is."""
    faults = []
    if len(data) < FILE_HEADER + INFO_HEADER:
        return [f"{len(data)} bytes: too short for the two headers"], None
    magic, file_size, reserved, offset = struct.unpack_from("<2sIII", data, 0)
    (info_size, width, height, planes, bits, compression, image_size, _xppm, _yppm, used,
     important) = struct.unpack_from("<IiiHHIIiiII", data, FILE_HEADER)
    if magic != b"BM":
        faults.append(f"signature {magic!r}, not b'BM'")
    if file_size != len(data):
        faults.append(f"file header gives {file_size} bytes, the file has {len(data)}")
    if reserved != 0:
        faults.append(f"reserved field {reserved:#x}, not 0")
    if info_size != INFO_HEADER:
        faults.append(f"info header size {info_size}, not {INFO_HEADER}")
    if width <= 0:
        faults.append(f"width {width}")
    if height <= 0:
        faults.append(f"height {height}: rows must be stored bottom-up")
    if planes != 1:
        faults.append(f"{planes} planes, not 1")
    if bits not in (4, 8, 24):
        faults.append(f"{bits} bits a pixel, not 4, 8 or 24")
    if compression != 0:
        faults.append(f"compression {compression}, not 0 (none)")
    if faults:
        return faults, None

    stride = (bits * width + 31) // 32 * 4
    pixels = stride * height
    if image_size not in (0, pixels):
        faults.append(f"image size {image_size}, the rows take {pixels}")
    if bits == 24:
        entries = used
    else:
        if used > 1 << bits:
            faults.append(f"{used} colours used, more than {bits} bits can index")
        entries = used if used else 1 << bits
    if important > entries:
        faults.append(f"{important} important colours, more than the {entries} in the palette")
    if offset != FILE_HEADER + INFO_HEADER + 4 * entries:
        faults.append(f"pixels at {offset}, the headers and {entries} palette entries end at "
                      f"{FILE_HEADER + INFO_HEADER + 4 * entries}")
    if offset + pixels != len(data):
        faults.append(f"pixels at {offset} take {pixels} bytes ({height} rows of {stride}), "
                      f"the file has {len(data)}")
    if faults:
        return faults, None

    for i in range(entries):
        if data[FILE_HEADER + INFO_HEADER + 4 * i + 3] != 0:
            faults.append(f"palette entry {i}: reserved byte not 0")
    used_bytes = (bits * width + 7) // 8
    # File row r is image row height - 1 - r: the first row stored is the bottom one.
    for r in range(height):
        row = data[offset + r * stride:offset + (r + 1) * stride]
        where = f"row {height - 1 - r} (file row {r})"
        padding = row[used_bytes:]
        if any(padding):
            faults.append(f"{where}: padding {padding.hex()} not zero")
        if bits == 4 and width % 2 and row[used_bytes - 1] & 0x0F:
            faults.append(f"{where}: last byte {row[used_bytes - 1]:#04x} of an odd-width 4-bit row "
                          f"has a low nibble")
        if bits == 24:
            continue
        if bits == 8:
            indices = row[:width]
        else:
            indices = [row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 0x0F for x in range(width)]
        beyond = sorted({i for i in indices if i >= entries})
        if beyond:
            faults.append(f"{where}: indices {beyond} beyond the {entries} palette entries")
    return faults, (bits, width, height)


def check_files(paths):
    """Checks each file, prints its faults; the kinds of the sound ones, or None on a fault."""
    kinds = []
    sound = True
    for path in paths:
        with open(path, "rb") as f:
            faults, kind = check(f.read())
        for fault in faults:
            print(f"{path}: {fault}")
        if faults:
            sound = False
        else:
            kinds.append(kind)
    return kinds if sound else None


def export_and_check(program):
    with tempfile.TemporaryDirectory(prefix="kv-bmp-") as folder:
        env = dict(os.environ, KV_BMP_OUTPUT_DIR=folder)
        run = subprocess.run(program, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        paths = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".bmp"))
        if run.returncode != 0:
            # Its own test reports why; the files it left are checked all the same.
            print(f"{program[0]} exited with {run.returncode}; checking the {len(paths)} files it left")
        kinds = check_files(paths)
        if kinds is None:
            return 1
        wanted = {
            "4-bit file of odd width": lambda k: k[0] == 4 and k[1] % 2 == 1,
            "8-bit file": lambda k: k[0] == 8,
            "24-bit file": lambda k: k[0] == 24,
        }
        missing = [what for what, fits in wanted.items() if not any(fits(k) for k in kinds)]
        for what in missing:
            print(f"{program[0]} left no {what} in {folder}")
        if missing:
            return 1
        print(f"{len(paths)} bitmaps sound")
        return 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "--export-with":
        return export_and_check(argv[1:])
    if not argv or argv[0].startswith("-"):
        print(__doc__)
        return 2
    return 0 if check_files(argv) is not None else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
