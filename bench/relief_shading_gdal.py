#!/usr/bin/env python3
"""Relief shading against gdaldem hillshade on the same view, alternately.

usage: relief_shading_gdal.py RELIEF_SHADING DEM.hgt [RUNS] [QUALITY ...]

The heights of relief_shading's 1920 x 1080 view over the height file's
tile (the tile's width across, its middle in the middle) are resampled
into a GeoTIFF with gdalwarp; then gdaldem hillshade on it (the sun of the
shading: gdaldem's altitude 25 and azimuth 135, z factor 2) and
relief_shading at each quality (default 0, 3 and 8: the finest, the
program's default and the benchmark's) run RUNS times each (default 9),
one after the other in turn, as whole processes, and with them each
tool's floor: gdaldem on a 3 x 3 corner of the same heights and
relief_shading --no-shading (its start, the source and the white picture).
Prints per command the processor time (user + system), wall time and peak
memory, then per quality the ratio of gdaldem's processor time to ours
pair by pair (above 1: ours is faster), the same ratio of the medians less
each tool's floor (the shading's own work), and the load average before
and after. Without gdaldem or gdalwarp it says so and times
relief_shading alone. Run it pinned and locked, as every measurement on
the shared machine:

    flock /tmp/bench.lock taskset -c 6,7 bench/relief_shading_gdal.py \\
        build/release-test/bench/relief_shading /tmp/srtm/N47E008.hgt
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import alternate  # noqa: E402  (run and spread of the alternating runs)
import statistics  # noqa: E402


def tile_corner(path):
    name = os.path.basename(path)
    lat = int(name[1:3]) * (-1 if name[0] in "Ss" else 1)
    lon = int(name[4:7]) * (-1 if name[3] in "Ww" else 1)
    return lat, lon


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    ours, dem = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    qualities = [int(q) for q in sys.argv[4:]] or [0, 3, 8]
    commands = []
    with tempfile.TemporaryDirectory() as work:
        gdal = shutil.which("gdaldem") and shutil.which("gdalwarp")
        if gdal:
            lat, lon = tile_corner(dem)
            half = 1080 / 1920 / 2
            view = os.path.join(work, "view.tif")
            subprocess.run(["gdalwarp", "-q", "-te", str(lon), str(lat + 0.5 - half), str(lon + 1),
                            str(lat + 0.5 + half), "-ts", "1920", "1080", "-r", "cubic", "-ot", "Float32",
                            dem, view], check=True)
            corner = os.path.join(work, "corner.tif")
            subprocess.run(["gdal_translate", "-q", "-srcwin", "0", "0", "3", "3", view, corner], check=True)
            hillshade = "gdaldem hillshade -q -z 2 -alt 25 -az 135 -s 111120 %s " + os.path.join(work, "shade.tif")
            commands.append(hillshade % view)
            commands.append(hillshade % corner)
        else:
            print("gdaldem or gdalwarp not installed (gdal-bin): the comparison with gdaldem is skipped")
        commands.append("%s %s --no-shading" % (ours, dem))
        for quality in qualities:
            commands.append("%s %s --quality %d" % (ours, dem, quality))
        print("load average before: %s" % load())
        results = {command: [] for command in commands}
        devnull = os.open(os.devnull, os.O_WRONLY)
        with tempfile.TemporaryFile() as errors:
            for _ in range(runs):
                for command in commands:
                    results[command].append(alternate.run(command, devnull, errors))
        print("load average after: %s" % load())
    for command in commands:
        rows = results[command]
        print(command)
        print("  cpu s %s  wall s %s  peak MB %s" % (
            alternate.spread([r[0] for r in rows]), alternate.spread([r[1] for r in rows]),
            alternate.spread([r[2] for r in rows], "%.1f")))
    def median_cpu(command):
        return statistics.median(r[0] for r in results[command])

    ours_floor = median_cpu(commands[-len(qualities) - 1])
    for quality, command in zip(qualities, commands[-len(qualities):]):
        line = "quality %d: ours less its floor %.4f s" % (quality, median_cpu(command) - ours_floor)
        if gdal:
            ratios = [g[0] / o[0] for g, o in zip(results[commands[0]], results[command])]
            net = (median_cpu(commands[0]) - median_cpu(commands[1])) / (median_cpu(command) - ours_floor)
            line += ", gdaldem less its floor %.4f s; gdaldem cpu / ours %s; less the floors %.2f" % (
                median_cpu(commands[0]) - median_cpu(commands[1]), alternate.spread(ratios, "%.2f"), net)
        print(line)


if __name__ == "__main__":
    main()
