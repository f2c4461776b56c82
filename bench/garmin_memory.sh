#!/usr/bin/env bash
# garmin_memory.sh MAP [PROGRAM]: what opening a Garmin map and drawing one
# view adds to the resident memory of the program as a user runs it.
#
# The Release program (default build/release-test/korvalinde) runs full HD
# on a private Xvfb with a fresh profile, twice:
#   no map   the profile names no Garmin map; the figure is taken once the
#            world map shows
#   map      the profile names MAP in "GarminMapPath" (the program opens it
#            at the start, the world map still shows): the figure with the
#            world map, then the toolbar's Garmin map button is clicked and
#            the figure taken once the map is drawn
# A figure is VmRSS once it has changed by less than 100 kB for 1.5 s.
# The Garmin view is centred at KV_GARMIN_VIEW ("lat,lon,scale,zoom,word";
# default: the first town of bench/make_img_set.py's set at 1:10,000).
# Screenshots of the drawn map are left in KV_GARMIN_MEMORY_SHOTS if set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
map=${1:?usage: garmin_memory.sh MAP [PROGRAM]}
program=${2:-$root/build/release-test/korvalinde}
view=${KV_GARMIN_VIEW:-45.080000,5.080000,10000,1.000000,50}
garmin_id=ac810161-df8d-4379-a8e5-542b56a935aa # GarminMapServer::TypeId

for tool in Xvfb xdotool iconv; do
    command -v "$tool" >/dev/null || { echo "garmin_memory.sh needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
map=$(realpath "$map")

work=$(mktemp -d)
# A display of our own, full HD.
. "$root/bench/private_display.sh"

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }
settled() { # prints VmRSS (kB) once it has settled, at most after 60 s
    local last=0 now calm=0
    for _ in $(seq 120); do
        sleep 0.5
        now=$(rss)
        if [ $((now > last ? now - last : last - now)) -lt 100 ]; then calm=$((calm + 1)); else calm=0; fi
        last=$now
        [ "$calm" -ge 3 ] && break
    done
    echo "$now"
}
start() { # starts the program with a fresh profile; $1: the Garmin map path or empty
    rm -rf "$work/config"
    mkdir -p "$work/config/Korvalinde"
    {
        printf '[Settings]\r\nEulaConfirmed=1\r\n'
        [ -z "$1" ] || printf 'GarminMapPath=%s\r\n' "$1"
        printf '[Appearance\\MapView\\%s]\r\nMapContext=%s\r\n' "$garmin_id" "$view"
    } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$work/config/Korvalinde/Korvalinde.ini"
    XDG_CONFIG_HOME="$work/config" "$program" >/dev/null 2>&1 &
    app_pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app_pid" --name Korvalinde | head -n1)
    [ -n "$wid" ] || { echo "no window of the program" >&2; exit 1; }
    xdotool windowmove --sync "$wid" 0 0 >/dev/null 2>&1 || true
    xdotool windowsize --sync "$wid" 1920 1080 >/dev/null 2>&1 || true
}
stop() {
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

start ""
none=$(settled)
stop

start "$map"
opened=$(settled)
# The Garmin map button of the main toolbar (the third map button).
xdotool mousemove --window "$wid" 519 38 click 1
drawn=$(settled)
if [ -n "${KV_GARMIN_MEMORY_SHOTS:-}" ] && command -v import >/dev/null; then
    import -window root "$KV_GARMIN_MEMORY_SHOTS/garmin_memory.png"
fi
stop

# MB: 1024 x 1024 bytes, for the memory and the map alike.
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo "resident: $(mb "$none") MB without a map, $(mb "$opened") MB with the map opened, $(mb "$drawn") MB drawn"
echo "added by opening: $(mb $((opened - none))) MB; by drawing: $(mb $((drawn - opened))) MB;" \
    "both: $(mb $((drawn - none))) MB; a tenth of the map: $(mb $(($(stat -c %s "$map") / 10240))) MB"
