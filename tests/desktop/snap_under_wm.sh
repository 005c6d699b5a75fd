#!/usr/bin/env bash
# Drags the real window by its title bar on an X server of its own, with a window manager and
# without, and checks that it snaps to the screen's left edge while the button is still down:
# a snap that waits for the release makes the window jump.
#   snap_under_wm.sh PROGRAM
set -euo pipefail
program=$1

# shellcheck source=tests/desktop/xserver.sh
. "$(dirname "$0")/xserver.sh"
trap stop_started EXIT
start_xvfb 70 1024x768x24
export DISPLAY=:$n QT_QPA_PLATFORM=xcb

x_of() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X"
}

drag_to_edge() {
    local manager=$1 app window x grip_y held released
    "$program" >/dev/null 2>&1 &
    app=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --class '^sotoskop$' | head -n 1)
    sleep 0.3
    x=$(x_of "$window")
    grip_y=$(($(xdotool getwindowgeometry --shell "$window" | sed -n 's/^Y=//p') + 10))
    # Take the title bar 100 px in, pull the window far to the right, then back to 6 px from
    # the left edge of the screen, in steps as a hand does.
    xdotool mousemove $((x + 100)) "$grip_y" mousedown 1
    for to in $((x + 140)) 300 200 130 110 106; do
        xdotool mousemove "$to" "$grip_y"
        sleep 0.1
    done
    sleep 0.2
    held=$(x_of "$window")
    xdotool mouseup 1
    sleep 0.4
    released=$(x_of "$window")
    kill "$app"
    wait "$app" 2>/dev/null || true
    echo "$manager: window left edge $held with the button down, $released after the release"
    [ "$held" = 0 ] && [ "$released" = 0 ]
}

drag_to_edge "no window manager"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
drag_to_edge openbox
