# Shared by the desktop tests, sourced: an X server of their own, and an end to everything
# they started; for the tests of the real program, the program's window found on it.
pids=()

stop_started() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

# Xvfb on the first free display from FIRST, with SCREEN (WxHxD) and any further options;
# sets n to its number.
start_xvfb() {
    local first=$1 screen=$2
    shift 2
    n=$first
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp "$@" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        sleep 0.05
    done
}

# For a test of the real program PROGRAM, named NAME in its messages: a working folder and an
# X server of its own from display FIRST that keeps the pointer between clients, both ended
# with the test. Sets work, n and DISPLAY.
start_desktop_test() {
    name=$1
    work=$(mktemp -d)
    trap 'stop_started; rm -rf "$work"' EXIT
    # Without -noreset the server resets whenever its last client leaves, and the pointer
    # with it.
    start_xvfb "$2" 1024x768x24 -noreset
    export DISPLAY=:$n QT_QPA_PLATFORM=xcb
}

fail() {
    echo "$name: $*" >&2
    exit 1
}

# Runs a check again until it holds or 20 seconds pass: a loaded machine draws late.
eventually() {
    local i
    for i in $(seq 100); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Starts the program with the pointer in a corner, away from where its window opens, and waits
# for the window. Sets app, window, and x and y, where the window stands.
start_program() {
    xdotool mousemove 0 0
    "$program" >/dev/null 2>&1 &
    app=$!
    pids+=("$app")
    window=$(timeout 60 xdotool search --sync --onlyvisible --class '^sotoskop$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^[XY]=')"
    x=$X
    y=$Y
}

# The test's check, first without a window manager, then under one.
check_with_and_without_manager() {
    check "no window manager"
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
    check openbox
}
