#!/usr/bin/env python3
"""Checks that built programs link no image library of their own.

Pictures from outside are decoded by the picture decoder, a process of its
own; the program may not load an image library's readers. The include check
(check_layers.py) reads the CMake files as text, which an imported target or
a generator expression passes unseen: this check reads what the linker wrote,
the NEEDED entries of each built file (readelf -d, else objdump -p), and
finds there no libpng, libjpeg, libwebp, giflib or libtiff.

Usage: check_linked_libraries.py FILE...
                                  exit 0 when no file needs such a library,
                                  1 with one line per library a file needs,
                                  2 when a file cannot be read.
"""

import re
import shutil
import subprocess
import sys

# The libraries by the start of their file names (libwebp's also brings
# libsharpyuv; libjpeg-turbo's other interface is libturbojpeg).
FORBIDDEN = re.compile(r"^lib(png|jpeg|turbojpeg|webp|sharpyuv|gif|tiff)")


def needed(path):
    """The NEEDED entries of an ELF file; None when it cannot be read."""
    if shutil.which("readelf"):
        command, pattern = ["readelf", "-d", "-W", path], r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]"
    else:
        command, pattern = ["objdump", "-p", path], r"^\s*NEEDED\s+(\S+)"
    try:
        result = subprocess.run(command, capture_output=True, text=True, check=False)
    except OSError:
        return None
    if result.returncode != 0:
        return None
    return re.findall(pattern, result.stdout, re.MULTILINE)


def main(arguments):
    if not arguments:
        print(__doc__.strip().splitlines()[-4], file=sys.stderr)
        return 2
    faults = 0
    for path in arguments:
        names = needed(path)
        if names is None:
            print(f"{path}: cannot read its dynamic section", file=sys.stderr)
            return 2
        for name in names:
            if FORBIDDEN.match(name):
                print(f"{path}: needs {name}, an image library that only the picture decoder may load")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
