#!/usr/bin/env python3
"""Times car routes on a large street grid with bench/garmin_route and with
Debian's routino (apt-get install routino mkgmap mkgmap-splitter).

Usage: garmin_route_bench.py GARMIN_ROUTE WORK_DIR [PAIRS]

Writes into WORK_DIR (about 200 MB; delete it afterwards):
  grid.osm      a 300 x 300 street grid, junctions jittered, blocks of about
                110 m, every 25th row and column a primary road
  gmapsupp.img  the grid in about nine tiles (mkgmap-splitter, mkgmap --route)
  pairs.csv     PAIRS (default 100) random car pairs over the grid
  routino/      routino's database from planetsplitter over grid.osm
and prints per router the median and 95th percentile of the time per route:
garmin_route's request time, wall clock and processor time of its thread,
and routino-router's process time (--transport=motorcar --shortest, CPU
time of the process) minus the median of five routes from a point to
itself. The processor times compare like with like on a busy machine,
where the wall clock also counts other processes on the same core. Run it
on an idle core, e.g.
    taskset -c 5 bench/garmin_route_bench.py build/release/bench/garmin_route /tmp/route
"""

import collections
import os
import random
import resource
import statistics
import subprocess
import sys
import time

SIZE = 300
LAT0, LON0 = 47.0, 8.0
SPACING_LAT, SPACING_LON = 0.001, 0.00147
STYLE = {
    "version": "0\n",
    "info": "summary: the street grid of the route benchmark\n",
    "options": "levels = 0:24, 1:21, 2:18\n",
    "lines": "highway=primary [0x02 road_class=3 road_speed=5 resolution 18]\n"
             "highway=residential [0x06 road_class=0 road_speed=2 resolution 21]\n",
}


def write_grid(path):
    rnd = random.Random(300)
    pos = {}
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<osm version="0.6" generator="garmin_route_bench">\n')
        f.write('  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>\n'
                % (LAT0 - SPACING_LAT, LON0 - SPACING_LON, LAT0 + SIZE * SPACING_LAT, LON0 + SIZE * SPACING_LON))
        for r in range(SIZE):
            for c in range(SIZE):
                nid = r * SIZE + c + 1
                lat = LAT0 + (r + rnd.uniform(-0.2, 0.2)) * SPACING_LAT
                lon = LON0 + (c + rnd.uniform(-0.2, 0.2)) * SPACING_LON
                pos[nid] = (lat, lon)
                f.write('  <node id="%d" version="1" lat="%.7f" lon="%.7f"/>\n' % (nid, lat, lon))
        wid = 1

        def way(ids, highway):
            nonlocal wid
            f.write('  <way id="%d" version="1">\n' % wid)
            f.writelines('    <nd ref="%d"/>\n' % i for i in ids)
            f.write('    <tag k="highway" v="%s"/>\n  </way>\n' % highway)
            wid += 1

        # Ways of ten blocks along every row and column.
        for line in range(SIZE):
            highway = "primary" if line % 25 == 12 else "residential"
            for start in range(0, SIZE - 1, 10):
                end = min(start + 10, SIZE - 1)
                way([line * SIZE + c + 1 for c in range(start, end + 1)], highway)
                way([r * SIZE + line + 1 for r in range(start, end + 1)], highway)
        f.write("</osm>\n")
    return pos


def write_pairs(path, count):
    rnd = random.Random(301)
    with open(path, "w", encoding="utf-8") as f:
        for _ in range(count):
            a = (LAT0 + rnd.uniform(0, SIZE - 1) * SPACING_LAT, LON0 + rnd.uniform(0, SIZE - 1) * SPACING_LON)
            b = (LAT0 + rnd.uniform(0, SIZE - 1) * SPACING_LAT, LON0 + rnd.uniform(0, SIZE - 1) * SPACING_LON)
            f.write("%.7f,%.7f,%.7f,%.7f,Car\n" % (a + b))


def run(cmd, cwd=None):
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def cpu_time(cmd):
    """The CPU time of a process in ms."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return 1000 * (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, max(0, round(p / 100 * len(v) + 0.5) - 1))]


def main():
    garmin_route, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    os.makedirs(work, exist_ok=True)
    osm = os.path.join(work, "grid.osm")
    img = os.path.join(work, "gmapsupp.img")
    pairs = os.path.join(work, "pairs.csv")
    db = os.path.join(work, "routino")
    if not os.path.exists(img):
        write_grid(osm)
        style = os.path.join(work, "style", "bench")
        os.makedirs(style, exist_ok=True)
        for name, text in STYLE.items():
            with open(os.path.join(style, name), "w", encoding="utf-8") as f:
                f.write(text)
        split = os.path.join(work, "split")
        os.makedirs(split, exist_ok=True)
        run(["mkgmap-splitter", "--num-tiles=9", "--mapid=54000001", "--output=xml", "--resolution=16",
             "--output-dir=" + split, osm])
        tiles = sorted(os.path.join(split, n) for n in os.listdir(split) if n.endswith(".osm.gz"))
        out = os.path.join(work, "out")
        os.makedirs(out, exist_ok=True)
        run(["mkgmap", "--style-file=" + os.path.join(work, "style"), "--style=bench", "--route", "--net",
             "--gmapsupp", "--family-id=5400", "--description=ROUTE BENCH"] + tiles, cwd=out)
        os.replace(os.path.join(out, "gmapsupp.img"), img)
        print("%d tiles" % len(tiles))
    if not os.path.exists(os.path.join(db, "nodes.mem")):
        os.makedirs(db, exist_ok=True)
        run(["planetsplitter", "--dir=" + db, "--tagging=/usr/share/routino/tagging.xml", osm])
    write_pairs(pairs, count)

    started = time.monotonic()
    out = subprocess.run([garmin_route, img, pairs], check=True, capture_output=True, text=True).stdout
    ours = [line.split() for line in out.splitlines()]
    statuses = collections.Counter(r[1] for r in ours)
    print("garmin_route: %d routes in %.1f s, statuses %s" % (len(ours), time.monotonic() - started,
                                                             dict(sorted(statuses.items()))))
    times = [float(r[4]) for r in ours]
    cpu = [float(r[5]) for r in ours]

    def routino(a, b):
        return cpu_time(["routino-router", "--dir=" + db, "--profiles=/usr/share/routino/profiles.xml",
                         "--transport=motorcar", "--shortest", "--quiet", "--output-none",
                         "--lat1=%s" % a[0], "--lon1=%s" % a[1], "--lat2=%s" % b[0], "--lon2=%s" % b[1]])

    with open(pairs, encoding="utf-8") as f:
        rows = [line.strip().split(",") for line in f if line.strip()]
    base = statistics.median(routino(rows[0][0:2], rows[0][0:2]) for _ in range(5))
    theirs = [max(0.0, routino(r[0:2], r[2:4]) - base) for r in rows]
    print("routino point to itself: %.1f ms" % base)
    print("per route, ms:      median    p95    max")
    print("garmin_route      %8.1f %6.1f %6.1f" % (statistics.median(times), percentile(times, 95), max(times)))
    print("garmin_route CPU  %8.1f %6.1f %6.1f" % (statistics.median(cpu), percentile(cpu, 95), max(cpu)))
    print("routino-router    %8.1f %6.1f %6.1f" % (statistics.median(theirs), percentile(theirs, 95), max(theirs)))
    print("median ratio garmin_route / routino: %.2f (CPU %.2f)" % (
        statistics.median(times) / max(statistics.median(theirs), 1e-9),
        statistics.median(cpu) / max(statistics.median(theirs), 1e-9)))


if __name__ == "__main__":
    main()
