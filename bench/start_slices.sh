#!/usr/bin/env bash
# start_slices.sh RUNS GPX PROGRAM... : the long waits of the window thread
# over a start with a big file, the program against a plain Qt window.
#
# Each run starts bench/plain_window and then each PROGRAM with GPX, one
# after the other, on a private Xvfb display, the way ui_timing.sh starts
# them: the window is given the bench's size (1600 x 1000; its first picture
# at that size counts for every one of them), the focus, and a key. From the
# start until 3 s after the window took that key (the program's workers go
# on after it answers), every wait of the window thread between two turns
# of its event loop (KV_SLICE_LOG) is counted when it is over 100 ms.
# One line a run and window: the count, the longest wait (wall/CPU ms), the
# window thread's CPU time (ms) and the load average when it started.
#
# Run it pinned and locked, as every measurement on the shared machine:
#
#   flock /tmp/bench.lock taskset -c 6,7 bench/start_slices.sh 5 track.gpx build/rel/korvalinde
#
# Environment: KV_START_SLICES_FLOOR names another plain_window (default:
# bench/plain_window beside the first PROGRAM); KV_START_SLICES_KEEP names a
# folder that keeps each start's slice log (RUN-NAME.log: the end of each
# wait in microseconds since 1970, its wall and CPU time in ms).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 3 ] || { sed -n 2,20p "$0" >&2; exit 2; }
runs=$1
file=$(realpath "$2")
shift 2
programs=()
for program in "$@"; do
    programs+=("$(realpath "$program")")
done
floor_program=${KV_START_SLICES_FLOOR:-$(dirname "${programs[0]}")/bench/plain_window}
for tool in Xvfb xdotool "$floor_program"; do
    command -v "$tool" >/dev/null || { echo "start_slices.sh needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
. "$root/bench/private_display.sh"
. "$root/bench/window_start.sh"
echo_log="$work/echo.log"
slice_log="$work/slices.log"
shift_key=16777248 # Qt's code of the Shift key, the probe

now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
# Waits until the window took the probe key; prints when it did.
probe_time() {
    local deadline=$(( $(date +%s) + 300 ))
    xdotool key --clearmodifiers --delay 0 shift
    until grep -q " $shift_key\$" "$echo_log"; do
        [ "$(date +%s)" -lt "$deadline" ] || { echo "the window did not answer" >&2; exit 1; }
        sleep 0.002
    done
    grep -m1 " $shift_key\$" "$echo_log" | cut -d' ' -f1
}

# One start: label, title, command... ; prints its line.
measure() {
    local label=$1 title=$2 load t0 t1 cpu
    shift 2
    fresh_profile
    : >"$echo_log"
    : >"$slice_log"
    load=$(cut -d' ' -f1 /proc/loadavg)
    t0=$(now_us)
    show_window "$title" env XDG_CONFIG_HOME="$work/config" KV_INPUT_ECHO="$echo_log" KV_SLICE_LOG="$slice_log" "$@"
    t1=$(probe_time)
    sleep 3
    cpu=$(thread_cpu_ms)
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    if [ -n "${KV_START_SLICES_KEEP:-}" ]; then
        mkdir -p "$KV_START_SLICES_KEEP"
        awk -v a="$t0" -v b="$((t1 + 3000000))" '$1 >= a && $1 <= b' "$slice_log" \
            >"$KV_START_SLICES_KEEP/${label// /-}.log"
    fi
    awk -v a="$t0" -v b="$((t1 + 3000000))" -v label="$label" -v cpu="$cpu" -v load="$load" \
        -v answer="$(( (t1 - t0) / 1000 ))" '
        $1 >= a && $1 <= b {
            if ($2 > w) { w = $2; c = $3 }
            if ($2 > 100) { n++; list = list sprintf(" %.0f", $2) }
        }
        END { printf "%-28s over 100 ms %d  longest %.0f/%.0f ms  answered %d ms  cpu %d ms  load %s %s\n",
                     label, n, w, c, answer, cpu, load, (n ? "(" substr(list, 2) ")" : "") }' "$slice_log"
}

for run in $(seq 1 "$runs"); do
    measure "$run plain window" '^Plain window$' "$floor_program"
    for program in "${programs[@]}"; do
        measure "$run $(basename "$program")" "$(basename "$file" .gpx)" "$program" "$file"
    done
done
