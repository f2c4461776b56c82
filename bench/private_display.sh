# Sourced by the bench scripts that run the program on a display of their
# own: starts a full-HD Xvfb and exports its DISPLAY, and a session bus
# as a desktop has one (without it Qt's accessibility waits at the first
# window shown while the bus library tries to start a bus). Needs $work, a
# temporary folder; at exit ends the program ($app_pid, when set), the bus
# and the display, and removes $work.
xvfb_pid=
app_pid=
bus_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
exec 3>&-
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

if command -v dbus-daemon >/dev/null; then
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>/dev/null) || bus=
    if [ -n "$bus" ]; then
        DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
        bus_pid=$(echo "$bus" | sed -n 2p)
        export DBUS_SESSION_BUS_ADDRESS
    fi
fi
