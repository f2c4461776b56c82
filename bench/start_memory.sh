#!/usr/bin/env bash
# start_memory.sh [POINTS] [RUNS]: the memory a start with a big GPX track takes.
#
# Writes a track of POINTS points (default 1000000) with bench/make_gpx_track.py
# and starts the Release build of the program with it RUNS times (default 3)
# under heaptrack, each on a private Xvfb display with a fresh profile, the
# window given the size bench/ui_timing.sh gives it. Once the program has
# been idle for 3 s (the file read, listed, summed and drawn) it is ended,
# and the run prints
#   heap peak      the most the heap held at once: every block asked of
#                  malloc and new and not yet given back (heaptrack_print)
#   resident peak  VmHWM, which also holds the points' own blocks, the
#                  heap's free room and the libraries
# Run it beside bench/ui_timing.sh's conditions (pinned, with a compile on the
# other cores) to see what the workers' timing does to the peak.
#
# Environment: KV_START_MEMORY_PROGRAM times another build of the program;
# KV_UI_TIMING_DIR keeps the GPX files there (default: a temporary folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
points=${1:-1000000}
runs=${2:-3}

for tool in Xvfb xdotool python3 heaptrack heaptrack_print; do
    command -v "$tool" >/dev/null || { echo "start_memory.sh needs $tool (apt-get install heaptrack xvfb xdotool)" >&2; exit 1; }
done
program=${KV_START_MEMORY_PROGRAM:-$root/build/release/korvalinde}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

work=$(mktemp -d)
data=${KV_UI_TIMING_DIR:-$work}
mkdir -p "$data"
. "$root/bench/private_display.sh"

file="$data/track_$points.gpx"
[ -s "$file" ] || python3 "$root/bench/make_gpx_track.py" "$file" "$points" >/dev/null
name=$(basename "$file" .gpx)

# The CPU ticks of a process so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

for run in $(seq 1 "$runs"); do
    rm -rf "$work/config" "$work/heap.zst"
    mkdir -p "$work/config/Korvalinde"
    printf '[Settings]\r\nEulaConfirmed=1\r\n' | iconv -f UTF-8 -t UTF-16LE |
        { printf '\xff\xfe'; cat; } >"$work/config/Korvalinde/Korvalinde.ini"
    XDG_CONFIG_HOME="$work/config" heaptrack -o "$work/heap" "$program" "$file" >/dev/null 2>&1 &
    app_pid=$!
    wid=$(timeout 300 xdotool search --sync --onlyvisible --name "$name" | head -n1)
    [ -n "$wid" ] || { echo "no window titled $name" >&2; exit 1; }
    xdotool windowsize --sync "$wid" 1600 1000 >/dev/null 2>&1 || true
    # heaptrack's shell starts the program as its child.
    pid=$(pgrep -P "$app_pid" -x "$(basename "$program")" | head -n1)
    [ -n "$pid" ] || { echo "the program did not start under heaptrack" >&2; exit 1; }
    # Idle: at most 20 ms of CPU a second (its timers), three seconds running.
    last=$(cpu_ticks "$pid")
    idle=0
    while [ "$idle" -lt 3 ]; do
        sleep 1
        now=$(cpu_ticks "$pid")
        if [ $((now - last)) -le $(( $(getconf CLK_TCK) / 50 )) ]; then idle=$((idle + 1)); else idle=0; fi
        last=$now
    done
    resident=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
    kill "$pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    heap=$(heaptrack_print -f "$work/heap.zst" 2>/dev/null | sed -n 's/^peak heap memory consumption: *//p')
    printf 'run %d: heap peak %s, resident peak %s MiB\n' "$run" "$heap" "$resident"
done
