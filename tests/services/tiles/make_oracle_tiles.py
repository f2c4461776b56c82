#!/usr/bin/env python3
"""Writes tests/services/tiles/data/oracle/: tiles of every kind a tile server
may send, written by ImageMagick's convert, each beside the pixels convert
decodes it to (NAME.rgba: 8-bit RGBA, rows from the top), and list.txt with a
line "NAME WIDTH HEIGHT TOLERANCE [PICTURE]" for each; PICTURE, a path from
tests/, names a picture kept elsewhere (a hostile seed of the tile fuzz
target that decodes to a picture), for which only the pixels are written. The tile tests decode each
picture and compare its pixels with convert's, each channel within the
tolerance: 0 but where convert rounds what the tiles cut (16-bit samples,
5- and 6-bit BMP channels, CMYK). JPEGs are decoded by convert with the fast
integer transform and plain upsampling the tiles use. Run it from anywhere;
the outputs are committed.
"""
import os
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "data", "oracle")
W, H = 15, 9  # odd sides: row padding, a chroma block cut at the edge

# Smooth channels and a stripe pattern, the same on every run.
SOURCE = ["-size", f"{W}x{H}", "xc:", "-channel", "R", "-fx", "i/w", "-channel", "G", "-fx", "j/h",
          "-channel", "B", "-fx", "((i*7+j*13)%11)/10", "+channel"]
ALPHA = ["-alpha", "set", "-channel", "A", "-fx", "(i+j)/(w+h)", "+channel"]
GREY = ["-colorspace", "gray"]

CASES = [
    # name, options before the output, output with its coder, tolerance
    ("png-rgb8", ["-depth", "8", "-define", "png:color-type=2"], "png", 0),
    ("png-rgba8", ALPHA + ["-depth", "8", "-define", "png:color-type=6"], "png", 0),
    ("png-rgb16", ["-depth", "16", "-define", "png:color-type=2"], "png", 1),
    ("png-rgba16", ALPHA + ["-depth", "16", "-define", "png:color-type=6"], "png", 1),
    ("png-grey8", GREY + ["-depth", "8", "-define", "png:color-type=0"], "png", 0),
    ("png-grey16", GREY + ["-depth", "16", "-define", "png:color-type=0"], "png", 1),
    ("png-grey4", GREY + ["-depth", "4", "-define", "png:color-type=0", "-define", "png:bit-depth=4"], "png", 0),
    ("png-grey1", GREY + ["-threshold", "50%", "-define", "png:color-type=0", "-define", "png:bit-depth=1"],
     "png", 0),
    ("png-greyalpha8", GREY + ALPHA + ["-depth", "8", "-define", "png:color-type=4"], "png", 0),
    ("png-palette", ["-colors", "24", "-define", "png:color-type=3"], "png", 0),
    ("png-palette-alpha", ALPHA + ["-colors", "24"], "PNG8:png", 0),
    ("png-interlaced", ALPHA + ["-depth", "8", "-interlace", "PNG"], "png", 0),
    ("jpeg-420", ["-quality", "85", "-sampling-factor", "2x2"], "jpg", 0),
    ("jpeg-422", ["-quality", "85", "-sampling-factor", "2x1"], "jpg", 0),
    ("jpeg-444", ["-quality", "85", "-sampling-factor", "1x1"], "jpg", 0),
    ("jpeg-progressive", ["-quality", "85", "-interlace", "JPEG"], "jpg", 0),
    ("jpeg-grey", GREY + ["-quality", "85"], "jpg", 0),
    ("jpeg-cmyk", ["-colorspace", "CMYK", "-quality", "85"], "jpg", 1),
    ("gif-plain", ["-colors", "32"], "gif", 0),
    ("gif-interlaced", ["-colors", "32", "-interlace", "GIF"], "gif", 0),
    ("gif-transparent", ALPHA + ["-channel", "A", "-threshold", "40%", "+channel", "-colors", "32"], "gif", 0),
    ("webp-lossy", ["-quality", "80"], "webp", 0),
    ("webp-lossless", ["-define", "webp:lossless=true"], "webp", 0),
    ("webp-alpha", ALPHA + ["-quality", "80"], "webp", 0),
    ("webp-alpha-lossless", ALPHA + ["-define", "webp:lossless=true"], "webp", 0),
    ("bmp-24", [], "BMP3:bmp", 0),
    ("bmp-8", ["-colors", "40", "-compress", "None"], "BMP3:bmp", 0),
    ("bmp-4", ["-colors", "12", "-type", "palette", "-compress", "None"], "BMP3:bmp", 0),
    ("bmp-1", ["-colors", "2", "-type", "palette"], "BMP3:bmp", 0),
    ("bmp-rle8", ["-colors", "40", "-compress", "RLE"], "BMP3:bmp", 0),
    ("bmp-rle4", ["-colors", "12", "-type", "palette", "-compress", "RLE"], "BMP3:bmp", 0),
    ("bmp-565", ["-define", "bmp:subtype=RGB565"], "bmp", 1),
    ("bmp-555", ["-define", "bmp:subtype=RGB555"], "bmp", 1),
    ("bmp-v5-alpha", ALPHA, "bmp", 0),
    ("bmp-os2", [], "BMP2:bmp", 0),
]

# Seeds of tests/fuzz/corpus/tiles that are pictures: name, width, height.
SEEDS = [("progressive-exif-after-first-scan", 64, 48)]

JPEG_AS_TILES = ["-define", "jpeg:dct-method=ifast", "-define", "jpeg:fancy-upsampling=off"]


def main():
    os.makedirs(out_dir, exist_ok=True)
    lines = []
    for name, options, output, tolerance in CASES:
        coder, _, extension = output.rpartition(":")
        path = os.path.join(out_dir, name)
        target = (coder + ":" if coder else extension + ":") + path
        # PNGs without the time they were written, so that a run writes the
        # same bytes again.
        stamp = ["-define", "png:exclude-chunks=date,time"] if extension == "png" else []
        subprocess.run(["convert"] + SOURCE + options + stamp + [target], check=True)
        decode = JPEG_AS_TILES if extension == "jpg" else []
        pixels = subprocess.run(["convert"] + decode + [extension + ":" + path, "-depth", "8", "rgba:-"],
                                check=True, capture_output=True).stdout
        if len(pixels) != W * H * 4:
            raise SystemExit(f"{name}: convert decoded {len(pixels)} bytes")
        with open(path + ".rgba", "wb") as f:
            f.write(pixels)
        lines.append(f"{name} {W} {H} {tolerance}\n")
    tests = os.path.dirname(os.path.dirname(here))
    for name, width, height in SEEDS:
        picture = os.path.join("fuzz", "corpus", "tiles", name)
        pixels = subprocess.run(["convert"] + JPEG_AS_TILES + ["jpg:" + os.path.join(tests, picture), "-depth", "8",
                                 "rgba:-"], check=True, capture_output=True).stdout
        if len(pixels) != width * height * 4:
            raise SystemExit(f"{name}: convert decoded {len(pixels)} bytes")
        with open(os.path.join(out_dir, name + ".rgba"), "wb") as f:
            f.write(pixels)
        lines.append(f"{name} {width} {height} 0 {picture}\n")
    with open(os.path.join(out_dir, "list.txt"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
