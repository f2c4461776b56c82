# Sourced by the bench scripts that start a window on their private display
# (bench/private_display.sh) and time it: sets app_pid when started.

# The window thread's CPU time so far, in ms (the thread whose id is the
# process's, app_pid).
thread_cpu_ms() {
    local stat fields
    stat=$(cat "/proc/$app_pid/task/$app_pid/stat" 2>/dev/null) || { echo 0; return; }
    # shellcheck disable=SC2206
    fields=(${stat##*) })
    echo $(( (fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK) ))
}

# Starts "$@" (app_pid), waits for its window titled TITLE (wid) and gives
# it the bench's size, the focus and the mouse.
show_window() { # title command...
    local title=$1
    shift
    "$@" >/dev/null 2>&1 &
    app_pid=$!
    wid=$(timeout 300 xdotool search --sync --onlyvisible --name "$title" | head -n1)
    [ -n "$wid" ] || { echo "no window titled $title" >&2; exit 1; }
    xdotool windowsize --sync "$wid" 1600 1000 >/dev/null 2>&1 || true
    # No window manager gives the window the focus: without it Qt holds the
    # window inactive and its menu shortcuts (Alt+O) do nothing.
    xdotool windowfocus --sync "$wid"
    xdotool mousemove --window "$wid" 800 500
}

# A fresh profile of the program in $work/config (for XDG_CONFIG_HOME): the
# default layout, nothing remembered, the licence already confirmed.
fresh_profile() {
    rm -rf "$work/config"
    mkdir -p "$work/config/Korvalinde"
    printf '[Settings]\r\nEulaConfirmed=1\r\n' | iconv -f UTF-8 -t UTF-16LE |
        { printf '\xff\xfe'; cat; } >"$work/config/Korvalinde/Korvalinde.ini"
}
