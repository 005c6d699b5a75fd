#!/usr/bin/env bash
# Starts the real program on an X server of its own, without a window manager and under one,
# and checks what a user meets first: the number edit has the keyboard and shows its caret with
# the pointer nowhere near the window, and the window stays 644 x 390 whoever asks to resize
# it. Without a window manager nobody else hands out the keyboard or refuses a resize.
#   held_and_focused.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$0")

# shellcheck source=tests/desktop/xserver.sh
. "$here/xserver.sh"
start_desktop_test held_and_focused.sh 90

screen() { xwd -root -silent >"$work/screen.xwd"; }
ink() { python3 "$here/screen.py" "$work/screen.xwd" ink "$@"; }

check() {
    local manager=$1 size hints
    start_program
    sleep 0.3

    # The caret blinks: it must show in one of the looks at the empty edit.
    caret_shows() {
        screen
        [ "$(ink $((x + 3 + 65 + 3)) $((y + 29 + 63 + 3)) 205 21)" -gt 0 ]
    }
    eventually caret_shows || fail "$manager: no caret in the number edit at start"

    # Typed with the pointer in the corner: the keys reach the edit only if it has the focus.
    xdotool type --delay 30 9160000000
    answered() {
        screen
        [ "$(ink $((x + 144)) $((y + 190)) 300 13)" -gt 50 ]
    }
    eventually answered || fail "$manager: typing at start reached no edit"

    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    grep -q "minimum size: 644 by 390" <<<"$hints" && grep -q "maximum size: 644 by 390" \
        <<<"$hints" || fail "$manager: size hints are $hints"
    xdotool windowsize "$window" 800 600
    sleep 0.5
    held() {
        size=$(xwininfo -id "$window" |
            awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
        [ "$size" = 644x390 ]
    }
    eventually held || fail "$manager: asked for 800 x 600, the window is $size"
    # Whole, and drawn active: its navy outline runs round 644 x 390 pixels.
    whole() {
        screen
        [ "$(python3 "$here/screen.py" "$work/screen.xwd" frame)" = "$x $y" ]
    }
    eventually whole || fail "$manager: after a resize request the frame does not show whole at $x,$y"
    echo "$manager: the edit had the keys and its caret at start; a resize left 644 x 390"
    kill "$app"
    wait "$app" 2>/dev/null || true
}

check_with_and_without_manager
