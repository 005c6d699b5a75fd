#!/usr/bin/env bash
# Runs the real program natively on Wayland: a weston compositor draws into an X server of its
# own, which gives it a keyboard and a pointer that xdotool drives. Checks that the window
# shows at 644 x 390 on the Wayland platform, answers a typed number, moves by its title bar
# (the compositor's move), minimises and closes.
#   wayland.sh PROGRAM [SCREENSHOT.png]
set -euo pipefail
program=$1
screenshot=${2:-}
here=$(dirname "$0")

fail() {
    echo "wayland.sh: $*" >&2
    exit 1
}

work=$(mktemp -d)
# shellcheck source=tests/desktop/xserver.sh
. "$here/xserver.sh"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 80 1280x900x24
export DISPLAY=:$n
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
# Without an on-screen keyboard, which would rise over the window at the first key.
printf '[input-method]\npath=\n' >"$work/weston.ini"
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --width=1024 \
    --height=768 --socket=wayland-test --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break
    sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/wayland-test" ] || {
    cat "$work/weston.log"
    fail "weston did not start"
}
# The compositor follows the pointer from the moment it enters its output: bring it in from
# outside.
xdotool mousemove 1200 850
sleep 0.2
xdotool mousemove 900 700

# The program sees no X server: if it does not run on Wayland, it does not run at all.
start() {
    env -u DISPLAY WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
        "$program" >/dev/null 2>"$work/client.log" &
    app=$!
    pids+=("$app")
}

frame() {
    xwd -root -silent >"$work/screen.xwd"
    python3 "$here/screen.py" "$work/screen.xwd" frame
}

wait_for_frame() {
    local f=
    for _ in $(seq 40); do
        f=$(frame)
        [ -n "$f" ] && break
        sleep 0.25
    done
    echo "$f"
}

start
read -r x y <<<"$(wait_for_frame)" || fail "no window of 644 x 390 showed; see the log above"
# The buffer the compositor gets is the window itself: no decoration is added around it.
grep -q 'wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, [0-9]*, 644, 390,' \
    "$work/client.log" || fail "the window's buffer is not 644 x 390"
echo "on Wayland, a 644 x 390 window at $x,$y"

# The result panel's operator line (lblOpsos) has no text until a number is found.
ink() { python3 "$here/screen.py" "$work/screen.xwd" ink $((x + 144)) $((y + 190)) 300 13; }
[ "$(ink)" = 0 ] || fail "the operator line shows text before a number is typed"
xdotool mousemove $((x + 300)) $((y + 250))
xdotool type --delay 50 9160000000
sleep 1
frame >/dev/null
dots=$(ink)
[ "$dots" -gt 50 ] || fail "no operator shown after typing 9160000000"
echo "typed 9160000000: the operator line shows ($dots dark pixels)"
[ -z "$screenshot" ] || import -window root "$screenshot"

# Moved by the title bar, through the compositor, towards the middle of the screen.
dx=$((x > 190 ? -150 : 150))
dy=$((y > 189 ? -100 : 100))
xdotool mousemove $((x + 200)) $((y + 10))
sleep 0.2
xdotool mousedown 1
sleep 0.2
for step in 1 2 3 4 5; do
    xdotool mousemove $((x + 200 + dx * step / 5)) $((y + 10 + dy * step / 5))
    sleep 0.1
done
xdotool mouseup 1
sleep 0.5
read -r x2 y2 <<<"$(frame)" || fail "the window vanished when dragged"
[ "$x2" = $((x + dx)) ] && [ "$y2" = $((y + dy)) ] ||
    fail "dragged by ($dx, $dy), the window went from $x,$y to $x2,$y2"
echo "dragged by its title bar from $x,$y to $x2,$y2"

# Minimise: the compositor hides the window; the program runs on.
xdotool mousemove $((x2 + 644 - 3 - 4 - 25 - 2 - 12)) $((y2 + 14)) click 1
sleep 0.7
[ -z "$(frame)" ] || fail "the window still shows after minimise"
kill -0 "$app" || fail "the program ended on minimise"
echo "minimised: the window is hidden, the program runs"
kill "$app"

# Close ends the program.
start
read -r x y <<<"$(wait_for_frame)" || fail "the second window did not show"
xdotool mousemove $((x + 644 - 3 - 4 - 12)) $((y + 14)) click 1
for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$app" 2>/dev/null || fail "the program runs on after close"
echo "closed: the program ended"
