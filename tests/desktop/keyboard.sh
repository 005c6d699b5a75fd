#!/usr/bin/env bash
# Uses the real program by keyboard alone on an X server of its own, without a window manager
# and under one: Tab shows the focus mark where a mouse user sees none, Enter opens each link
# through the desktop's opener (a stand-in that writes the links down), Ctrl+Q closes the
# window. Under the window manager a request to show the window full screen or maximised leaves
# it where it stood, at its size.
#   keyboard.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$0")

# shellcheck source=tests/desktop/xserver.sh
. "$here/xserver.sh"
start_desktop_test keyboard.sh 100
export PATH=$work:$PATH
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$work" >"$work/xdg-open"
chmod +x "$work/xdg-open"

# The window's pixels, one line of colours per row.
shot() {
    xwd -id "$window" -silent >"$work/window.xwd"
    python3 "$here/screen.py" "$work/window.xwd" rows 0 0 644 390 >"$1"
}
# The first and last rows, from 0, that differ between two shots, or nothing.
changed_rows() {
    awk 'NR == FNR { row[FNR] = $0; next }
         row[FNR] != $0 { if (first == "") first = FNR - 1; last = FNR - 1 }
         END { if (first != "") print first, last }' "$1" "$2"
}
opened() { [ -f "$work/opened" ] && wc -l <"$work/opened" || echo 0; }

check() {
    local manager=$1 rows before_links
    start_program
    xdotool type --delay 30 9160000000
    answered() {
        xwd -root -silent >"$work/screen.xwd"
        [ "$(python3 "$here/screen.py" "$work/screen.xwd" ink $((x + 144)) $((y + 190)) 300 13)" -gt 50 ]
    }
    eventually answered || fail "$manager: no answer to the typed number"

    # A click on the window's face leaves it as it was; Tab marks the operator's site link.
    sleep 0.6
    shot "$work/before"
    xdotool mousemove $((x + 300)) $((y + 120)) click 1 mousemove 0 0
    sleep 0.3
    shot "$work/clicked"
    # The caret blinks in the edit (rows 92 to 118); the rest must be as it was.
    rows=$(changed_rows "$work/before" "$work/clicked")
    [ -z "$rows" ] || [ "$(echo "$rows" | awk '{print ($1 >= 92 && $2 <= 118)}')" = 1 ] ||
        fail "$manager: a click changed rows $rows"
    xdotool key Tab
    marked_link() {
        shot "$work/marked"
        rows=$(changed_rows "$work/before" "$work/marked")
        # The link lies at 141, 218 on the panel, rows 247 to 261 of the window; above it only
        # the caret's rows may differ.
        echo "$rows" | awk '{ exit !($1 >= 92 && $2 >= 247 && $2 <= 261) }'
    }
    eventually marked_link || fail "$manager: Tab drew no mark round the operator's link (rows $rows)"

    # Enter opens the focused link; Tab on, Enter again, through the four links.
    before_links=$(opened)
    more_opened() { [ "$(opened)" -gt "$before_links" ]; }
    for _ in 1 2 3 4; do
        xdotool key Return
        eventually more_opened || fail "$manager: Enter opened nothing"
        before_links=$(opened)
        xdotool key Tab
    done
    [ "$(sort -u "$work/opened" | wc -l)" -ge 3 ] || fail "$manager: opened $(cat "$work/opened")"
    xdotool key Escape

    if [ "$manager" != "no window manager" ]; then
        for state in fullscreen maximized_horz; do
            python3 "$here/wm_state.py" "$window" "$state"
            sleep 1
            eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^[XYWIDTHEG]+=')"
            [ "$X,$Y,$WIDTH,$HEIGHT" = "$x,$y,644,390" ] ||
                fail "$manager: asked for $state, the window went to $X,$Y at ${WIDTH}x$HEIGHT"
        done
    fi

    xdotool key ctrl+q
    ended() { ! kill -0 "$app" 2>/dev/null; }
    eventually ended || fail "$manager: Ctrl+Q left the program running"
    echo "$manager: Tab marked the link, Enter opened $(opened) links, Ctrl+Q closed the window"
    rm -f "$work/opened"
}

check_with_and_without_manager
