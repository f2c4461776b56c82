#!/usr/bin/env python3
"""Runs commands alternately and compares them as whole processes.

usage: alternate.py N 'COMMAND A' 'COMMAND B' [...]

Each command runs N times, A B ... A B ..., with its standard output
discarded. For each it prints the median and range of the CPU time (user +
system, from wait4), the wall time and the peak resident memory (from
/usr/bin/time), then the ratio B/A of CPU and wall time pair by pair.
Run it pinned and locked, as every measurement on the shared machine:

    flock /tmp/bench.lock taskset -c 6,7 bench/alternate.py 15 \\
        'build/release-test/bench/fit_decode a.fit' 'gpsbabel -t -i garmin_fit -f a.fit'
"""
import os
import shlex
import statistics
import sys
import tempfile
import time


def run(command, devnull, errors):
    argv = ["/usr/bin/time", "-f", "%M"] + shlex.split(command)
    errors.seek(0)
    errors.truncate()
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                        (os.POSIX_SPAWN_DUP2, errors.fileno(), 2)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    errors.seek(0)
    text = errors.read().decode(errors="replace")
    if status != 0:
        sys.exit("failed: %s\n%s" % (command, text))
    peak_kib = int(text.strip().splitlines()[-1])
    return usage.ru_utime + usage.ru_stime, wall, peak_kib / 1024.0


def spread(values, form="%.4f"):
    return ("median " + form + " [" + form + " - " + form + "]") % (
        statistics.median(values), min(values), max(values))


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__)
    count = int(sys.argv[1])
    commands = sys.argv[2:]
    results = {command: [] for command in commands}
    devnull = os.open(os.devnull, os.O_WRONLY)
    with tempfile.TemporaryFile() as errors:
        for _ in range(count):
            for command in commands:
                results[command].append(run(command, devnull, errors))
    for command in commands:
        rows = results[command]
        print(command)
        print("  cpu s %s  wall s %s  peak MB %s" % (
            spread([r[0] for r in rows]), spread([r[1] for r in rows]),
            spread([r[2] for r in rows], "%.1f")))
    if len(commands) >= 2:
        first, second = results[commands[0]], results[commands[1]]
        for index, name in ((0, "cpu"), (1, "wall")):
            ratios = [b[index] / a[index] for a, b in zip(first, second)]
            print("ratio B/A %s: %s" % (name, spread(ratios, "%.2f")))


if __name__ == "__main__":
    main()
