#!/usr/bin/env bash
# fit_to_gpx_compare.sh FIT [RUNS] [DRIVER]
# A FIT activity to GPX by the FIT import and the GPX writer (bench/fit_to_gpx,
# default build/release-test/bench/fit_to_gpx) against
# gpsbabel -t -i garmin_fit -f FIT -o gpx -F OUT, as whole processes run
# alternately RUNS times each (default 5) by bench/alternate.py: processor
# and wall time, peak memory, and the ratio gpsbabel / ours (above 1: ours
# is faster). Each writes its own file in a temporary folder, saved over
# again at every run. Where gpsbabel is not installed, ours runs alone.
# Run it pinned and locked, as every measurement on the shared machine:
#   flock /tmp/bench.lock taskset -c 6,7 bench/fit_to_gpx_compare.sh t1m.fit
# An activity of N records:
#   node tools/fit/sdk/make_fit_sdk_files.mjs --records N t1m.fit
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fit=${1:?usage: fit_to_gpx_compare.sh FIT [RUNS] [DRIVER]}
runs=${2:-5}
driver=${3:-$root/build/release-test/bench/fit_to_gpx}
[ -x "$driver" ] || { echo "no driver at $driver (configure with -DKV_BUILD_BENCH=ON)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
q() { printf '%q' "$1"; }
ours="$(q "$driver") $(q "$fit") $(q "$work/ours.gpx")"
if command -v gpsbabel >/dev/null; then
    python3 "$root/bench/alternate.py" "$runs" "$ours" "gpsbabel -t -i garmin_fit -f $(q "$fit") -o gpx -F $(q "$work/gpsbabel.gpx")"
else
    echo "skipped: gpsbabel is not installed, no ratio (ours alone below)"
    python3 "$root/bench/alternate.py" "$runs" "$ours"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
