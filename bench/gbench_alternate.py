#!/usr/bin/env python3
"""Runs two builds of a Google Benchmark program alternately and compares
them benchmark by benchmark.

usage: gbench_alternate.py ROUNDS FILTER OLD NEW

Each round runs OLD, then NEW, with --benchmark_filter=FILTER and three
repetitions; per benchmark it prints the median real time of each over the
rounds (the unit the benchmark reports) and NEW/OLD. Run it pinned and
locked, as every measurement on the shared machine:

    flock /tmp/bench.lock taskset -c 6,7 bench/gbench_alternate.py 3 'PanStep|WheelNotch' \\
        old/bench/bench_map_view build/rel/bench/bench_map_view
"""
import collections
import json
import os
import re
import statistics
import subprocess
import sys


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    rounds, pattern, old, new = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    times = {old: collections.defaultdict(list), new: collections.defaultdict(list)}
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for _ in range(rounds):
        for program in (old, new):
            output = subprocess.run(
                [program, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                 "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                capture_output=True, text=True, env=environment, check=True).stdout
            for benchmark in json.loads(output)["benchmarks"]:
                if benchmark.get("aggregate_name") == "median":
                    # A benchmark timed by hand, or given a time of its own, in one
                    # build is the same benchmark in the other.
                    name = re.sub(r"/(manual_time|min_time:[^/]*)", "", benchmark["run_name"])
                    times[program][name].append(benchmark["real_time"])
    for name, values in times[old].items():
        before = statistics.median(values)
        after = statistics.median(times[new][name])
        print(f"{name:52s} old {before:10.3f} new {after:10.3f}  new/old {after / before:5.2f}")


if __name__ == "__main__":
    main()
