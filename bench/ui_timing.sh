#!/usr/bin/env bash
# ui_timing.sh [POINTS...]: times what a user feels with a big GPX track.
#
# For each size (default 100000 and 1000000 points) the script writes a track
# with bench/make_gpx_track.py, starts the Release build of the program with it
# under a private Xvfb display and times with xdotool:
#   start       from the start until the window, with the file loaded (its
#               name in the title), takes a key
#   resize      a new window size until the window takes the next key
#               (relayout and repaint), the track unselected, then selected
#   select      a key in the project tree that makes the track the current row
#               until the window takes the next key
#   row step    the Down key in the points list until the window takes the next key
#   preferences Options/Preferences (beside the same xdotool runs with nothing
#               to do), a page not shown before, and OK with every
#               page shown, each until the window takes the next key
# Then once, without a file, with 50 saved Garmin map configurations:
#   projection  the World Map page's "&Test" (Alt+T), which checks the main
#               projection with PROJ and redraws the preview; then the same
#               on the Garmin Map page
#   drop-down   a click on the arrow beside the toolbar's Garmin map button
#               until the "Garmin Map Select" list takes the next key
# "Takes a key" is proved by the program itself: with KV_INPUT_ECHO set it
# writes a timestamped line for every key press the moment its window thread
# takes it. Keys wait in the display's queue while that thread is busy, so a
# figure is the time the window did not answer.
#
# Other GPX viewers found on the PATH (gpxsee, viking) are started on the
# same file; their start is timed until their window shows, and the ratio printed.
#
# First of all, bench/plain_window (a plain Qt window laid out as the
# program's, with none of its code) is started, resized and probed the way
# the program is: the floor of the start figures, what Qt, the X server and
# the machine take for a window's first pictures at the bench's size.
#
# The program also writes every wait of its window thread between two turns
# of its event loop of 16 ms or more (KV_SLICE_LOG); the longest during the
# start, the selection and the row steps are printed with the thread CPU time
# they took, and the window thread's CPU time until the window answered and
# for the whole run.
#
# Environment: KV_UI_TIMING_DIR keeps the GPX files there (default: a
# temporary folder, removed at the end); KV_UI_TIMING_NO_BUILD=1 skips the build;
# KV_UI_TIMING_PROGRAM times another build of the program;
# KV_UI_TIMING_FLOOR_PROGRAM names another plain_window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)

for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "ui_timing.sh needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ "${KV_UI_TIMING_NO_BUILD:-0}" != 1 ]; then
    bash "$root/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=ON
fi
program=${KV_UI_TIMING_PROGRAM:-$root/build/release/korvalinde}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
floor_program=${KV_UI_TIMING_FLOOR_PROGRAM:-$root/build/release/bench/plain_window}

work=$(mktemp -d)
data=${KV_UI_TIMING_DIR:-$work}
mkdir -p "$data"
# A display of our own, full HD.
. "$root/bench/private_display.sh"
. "$root/bench/window_start.sh"

# The clock in microseconds. The figures below hold whatever the script
# itself spends between an action and its probe, so it starts no process for
# reading the clock or the log where bash can do it.
read_clock() {
    if [ -n "${EPOCHREALTIME:-}" ]; then
        NOW=${EPOCHREALTIME/[.,]/}
    else
        NOW=$(date +%s%6N)
    fi
}
now_us() {
    read_clock
    echo "$NOW"
}

echo_log="$work/echo.log"
slice_log="$work/slices.log"
# The longest wait in the slice log that ended between two times (us), as
# "wall/cpu ms", and how many were over 100 ms.
longest_slice() { # from to
    awk -v a="$1" -v b="$2" '$1 >= a && $1 <= b {
            if ($2 > w) { w = $2; c = $3 }
            if ($2 > 100) n++
        }
        END { printf "%.0f/%.0f ms, %d over 100 ms", w, c, n }' "$slice_log"
}
shift_key=16777248 # Qt's code of the Shift key, the probe
# Counts the probes in the echo log into PROBES.
count_probes() {
    local line
    PROBES=0
    while IFS= read -r line; do
        [[ $line == *" $shift_key" ]] && PROBES=$((PROBES + 1))
    done <"$echo_log"
    return 0
}
# Waits for the N-th probe in the echo log (at most 300 s) and prints its time stamp.
echo_line() {
    local n=$1 deadline=$(( $(date +%s) + 300 ))
    while count_probes; [ "$PROBES" -lt "$n" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || { echo "the window did not answer" >&2; exit 1; }
        sleep 0.002
    done
    grep " $shift_key\$" "$echo_log" | sed -n "${n}p" | cut -d' ' -f1
}
# Sends a harmless key and prints when the window took it (every earlier
# probe has been answered when this one is sent).
probe() {
    count_probes
    local n=$((PROBES + 1))
    xdotool key --clearmodifiers --delay 0 shift
    echo_line "$n"
}
# Options/Preferences, then the keyboard focus to the sheet: no window manager
# hands it over, and keys sent to the blocked main window are dropped.
open_preferences() {
    local sheet
    xdotool key --delay 0 alt+o p
    local deadline=$(( $(date +%s) + 300 ))
    # Not "search --sync": it looks only every half second.
    until sheet=$(xdotool search --onlyvisible --name "^Preferences\$" 2>/dev/null | head -n1) && [ -n "$sheet" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || { echo "no Preferences sheet" >&2; exit 1; }
    done
    xdotool windowfocus --sync "$sheet"
}
# The same runs of xdotool with nothing to do (a key, a search that finds the
# main window, its focus): the floor of opening the sheet.
open_floor() {
    local window
    xdotool key --delay 0 ctrl
    window=$(xdotool search --onlyvisible --name "Korvalinde" 2>/dev/null | head -n1)
    xdotool windowfocus --sync "$window"
}
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) / 1000 }'; }
# Times an action: "$@" is run, then the window's next answer is awaited.
timed() {
    local t0 t1
    read_clock
    t0=$NOW
    "$@" >/dev/null
    t1=$(probe)
    ms "$t0" "$t1"
}
# The lists end with a blank: skip the empty field it leaves, which would
# sort first and pull the median half a place down.
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Where the panes are, as fractions of the window (tree upper left, points
# list upper right, map below), for the default layout of a fresh profile.
click_at() { # fx fy
    local x y w h
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    x=$(awk -v a="$WIDTH" -v f="$1" 'BEGIN { printf "%d", a * f }')
    y=$(awk -v a="$HEIGHT" -v f="$2" 'BEGIN { printf "%d", a * f }')
    xdotool mousemove --window "$wid" "$x" "$y" click 1
}

# Starts "$@" as show_window does and waits until its window takes a key:
# START_T1 is when it did.
show_and_probe() { # title command...
    show_window "$@"
    START_T1=$(probe)
}

if [ -x "$floor_program" ]; then
    : >"$echo_log"
    : >"$slice_log"
    t0=$(now_us)
    show_and_probe '^Plain window$' env KV_INPUT_ECHO="$echo_log" KV_SLICE_LOG="$slice_log" "$floor_program"
    floorSlice=$(longest_slice "$t0" "$START_T1")
    printf 'a plain Qt window, started and resized the same way (the floor of the start)\n'
    printf '  %-46s %8s ms\n' "start until the window answers" "$(ms "$t0" "$START_T1")"
    printf '  %-46s %s\n' "  longest window-thread slice (wall/CPU)" "$floorSlice"
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
else
    echo "no $floor_program (built with -DKV_BUILD_BENCH=ON): the floor of the start is left out" >&2
fi

declare -A startTimes
for points in "${sizes[@]}"; do
    file="$data/track_$points.gpx"
    [ -s "$file" ] || python3 "$root/bench/make_gpx_track.py" "$file" "$points" >/dev/null
    name=$(basename "$file" .gpx)

    # A fresh profile for every run.
    fresh_profile
    : >"$echo_log"
    : >"$slice_log"

    t0=$(now_us)
    show_and_probe "$name" env XDG_CONFIG_HOME="$work/config" KV_INPUT_ECHO="$echo_log" KV_SLICE_LOG="$slice_log" \
        "$program" "$file"
    t1=$START_T1
    start=$(ms "$t0" "$t1")
    startCpu=$(thread_cpu_ms)
    startSlice=$(longest_slice "$t0" "$t1")
    startTimes[$points]=$start

    # What a key costs with nothing to do: the floor of every figure below.
    # It is sent like every key action (its own xdotool run, then the probe),
    # so the difference between a figure and the floor is the window's work.
    # Control alone is a key the program takes and does nothing with.
    floors=""
    for _ in 1 2 3 4 5; do
        floors+="$(timed xdotool key --delay 0 ctrl) "
    done
    floor=$(echo "$floors" | median)

    sizesList=""
    for g in "1280 800" "1600 1000" "1280 800" "1600 1000" "1280 800" "1600 1000"; do
        # shellcheck disable=SC2086
        sizesList+="$(timed xdotool windowsize "$wid" $g) "
    done
    resize=$(echo "$sizesList" | median)

    # The tree: a click on its empty part gives it the focus, Home makes the
    # project current, End the last row (the track).
    click_at 0.10 0.20
    timed xdotool key --delay 0 Home >/dev/null
    selectCpu0=$(thread_cpu_ms)
    read_clock
    selectT0=$NOW
    select=$(timed xdotool key --delay 0 End)
    # The selection goes on after the window has answered (the workers'
    # results arrive): its slices are those until the resizes begin, plus a while.
    sleep 2
    read_clock
    selectSlice=$(longest_slice "$selectT0" "$NOW")
    selectCpu=$(( $(thread_cpu_ms) - selectCpu0 ))

    selectedSizes=""
    for g in "1280 800" "1600 1000" "1280 800" "1600 1000" "1280 800" "1600 1000"; do
        # shellcheck disable=SC2086
        selectedSizes+="$(timed xdotool windowsize "$wid" $g) "
    done
    resizeSelected=$(echo "$selectedSizes" | median)

    # The points list: a click on its first row, then Down step by step.
    click_at 0.40 0.085
    probe >/dev/null
    read_clock
    stepsT0=$NOW
    stepsCpu0=$(thread_cpu_ms)
    steps=""
    for _ in 1 2 3 4 5 6 7; do
        steps+="$(timed xdotool key --delay 0 Down) "
    done
    step=$(echo "$steps" | median)
    # The window thread's own time a step (with its probe), which the key
    # floor of xdotool does not hide.
    stepCpu=$(awk -v a="$stepsCpu0" -v b="$(thread_cpu_ms)" 'BEGIN { printf "%.1f", (b - a) / 7 }')
    read_clock
    stepSlice=$(longest_slice "$stepsT0" "$NOW")

    # The Preferences sheet: Options/Preferences until the sheet answers (it
    # builds only the page shown), Ctrl+Tab to a page not built yet, then
    # every page once and OK, which applies the settings.
    openFloors=""
    for _ in 1 2 3 4 5; do
        openFloors+="$(timed open_floor) "
    done
    openFloor=$(echo "$openFloors" | median)
    prefsOpen=$(timed open_preferences)
    prefsSwitch=$(timed xdotool key --delay 0 ctrl+Tab)
    for _ in $(seq 1 19); do
        xdotool key --delay 0 ctrl+Tab
    done
    probe >/dev/null
    prefsOk=$(timed xdotool key --delay 0 Return)

    totalCpu=$(thread_cpu_ms)
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=

    printf '%s points (%s MB)\n' "$points" "$(( $(stat -c %s "$file") / 1000000 ))"
    printf '  %-46s %8s ms\n' "start with the file until the window answers" "$start"
    printf '  %-46s %8s ms\n' "  window-thread CPU until then" "$startCpu"
    printf '  %-46s %s\n' "  longest window-thread slice (wall/CPU)" "$startSlice"
    printf '  %-46s %8s ms   (median of: %s)\n' "a key with nothing to do (the floor)" "$floor" "$(echo "$floors" | xargs)"
    printf '  %-46s %8s ms   (median of: %s)\n' "resize (relayout and repaint)" "$resize" "$(echo "$sizesList" | xargs)"
    printf '  %-46s %8s ms   (median of: %s)\n' "resize with the track selected" "$resizeSelected" "$(echo "$selectedSizes" | xargs)"
    printf '  %-46s %8s ms\n' "select the track in the project tree" "$select"
    printf '  %-46s %8s ms\n' "  window-thread CPU, the selection and 2 s after" "$selectCpu"
    printf '  %-46s %s\n' "  longest window-thread slice (wall/CPU)" "$selectSlice"
    printf '  %-46s %8s ms   (median of: %s)\n' "move the current row in the points list" "$step" "$(echo "$steps" | xargs)"
    printf '  %-46s %8s ms\n' "  window-thread CPU a step" "$stepCpu"
    printf '  %-46s %s\n' "  longest window-thread slice (wall/CPU)" "$stepSlice"
    printf '  %-46s %8s ms   (median of: %s)\n' "a key, a window search and a focus (its floor)" "$openFloor" "$(echo "$openFloors" | xargs)"
    printf '  %-46s %8s ms\n' "open Options/Preferences" "$prefsOpen"
    printf '  %-46s %8s ms\n' "show a Preferences page not shown before" "$prefsSwitch"
    printf '  %-46s %8s ms\n' "OK with every Preferences page shown" "$prefsOk"
    printf '  %-46s %8s ms\n' "window-thread CPU, the whole run" "$totalCpu"

    # Other viewers on the same file: until their window shows.
    for other in gpxsee viking; do
        command -v "$other" >/dev/null || continue
        t0=$(now_us)
        XDG_CONFIG_HOME="$work/config" "$other" "$file" >/dev/null 2>&1 &
        app_pid=$!
        shown=1
        timeout 300 xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null || shown=0
        t1=$(now_us)
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        app_pid=
        [ "$shown" = 1 ] || { echo "  $other: no window within 300 s" >&2; continue; }
        theirs=$(ms "$t0" "$t1")
        printf '  %-46s %8s ms   (ours / theirs %s)\n' "$other: start until its window shows" "$theirs" \
            "$(awk -v a="$start" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
    done
done

# The map preferences: a fresh profile that opens the Preferences at the
# World Map page and holds 50 saved Garmin map configurations.
rm -rf "$work/config"
mkdir -p "$work/config/Korvalinde"
python3 - "$work/config/Korvalinde/Korvalinde.ini" <<'PY'
import sys
# The configurations text: version "4", nine NUL-ended fields a configuration,
# an empty title at the end; stored as UTF-8 in chunks of 1024 bytes, each
# byte as two letters 'A' + nibble, the low nibble first.
fields = ["4"]
for i in range(50):
    fields += ["Map %02d" % i, "/maps/map%02d.img" % i, "", "", "", "75", "100", "1", "15"]
text = "".join(f + "\0" for f in fields) + "\0"
data = text.encode("utf-8")
lines = ["[Settings]", "EulaConfirmed=1", "ActivePropPageIndex=3"]
chunks = [data[i:i + 1024] for i in range(0, len(data), 1024)] + [b""]
for n, chunk in enumerate(chunks):
    letters = "".join(chr(65 + (b & 15)) + chr(65 + (b >> 4)) for b in chunk)
    lines.append("GarminRecentMaps.%d=%s" % (n, letters))
with open(sys.argv[1], "wb") as out:
    out.write(b"\xff\xfe" + "\r\n".join(lines + [""]).encode("utf-16-le"))
PY
: >"$echo_log"
show_and_probe "Korvalinde" env XDG_CONFIG_HOME="$work/config" KV_INPUT_ECHO="$echo_log" "$program"

floors=""
for _ in 1 2 3 4 5; do
    floors+="$(timed xdotool key --delay 0 ctrl) "
done
floor=$(echo "$floors" | median)
clicks=""
for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$wid" 800 990
    clicks+="$(timed xdotool click --delay 0 1) "
done
clickFloor=$(echo "$clicks" | median)

# The World Map page: its "&Test" button redraws the preview.
timed open_preferences >/dev/null
tests=""
for _ in 1 2 3 4 5 6 7; do
    tests+="$(timed xdotool key --delay 0 alt+t) "
done
projectionTest=$(echo "$tests" | median)
# The Garmin Map page (two pages on) has the same "&Test" for its projection.
xdotool key --delay 0 ctrl+Tab ctrl+Tab
probe >/dev/null
garminTests=""
for _ in 1 2 3 4 5 6 7; do
    garminTests+="$(timed xdotool key --delay 0 alt+t) "
done
garminProjectionTest=$(echo "$garminTests" | median)
xdotool key --delay 0 Escape
xdotool windowfocus --sync "$wid"
probe >/dev/null

# The arrow beside the Garmin map button of the toolbar (at 548, 38 in the
# default layout of a 1600 pixel wide window); Escape closes the list.
opens=""
for _ in 1 2 3 4 5 6 7; do
    xdotool mousemove --window "$wid" 548 38
    opens+="$(timed xdotool click --delay 0 1) "
    xdotool search --onlyvisible --name "^Garmin Map Select\$" >/dev/null || { echo "the list did not open" >&2; exit 1; }
    xdotool key --delay 0 Escape
    probe >/dev/null
done
dropDown=$(echo "$opens" | median)

kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=

echo "map preferences (50 saved Garmin map configurations)"
printf '  %-46s %8s ms   (median of: %s)\n' "a key with nothing to do (the floor)" "$floor" "$(echo "$floors" | xargs)"
printf '  %-46s %8s ms   (median of: %s)\n' "a click on the status bar (the click floor)" "$clickFloor" "$(echo "$clicks" | xargs)"
printf '  %-46s %8s ms   (median of: %s)\n' "projection test redraws the preview" "$projectionTest" "$(echo "$tests" | xargs)"
printf '  %-46s %8s ms   (median of: %s)\n' "the same on the Garmin Map page" "$garminProjectionTest" "$(echo "$garminTests" | xargs)"
printf '  %-46s %8s ms   (median of: %s)\n' "drop-down opens with 50 saved configurations" "$dropDown" "$(echo "$opens" | xargs)"
