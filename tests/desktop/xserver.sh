# Shared by the desktop tests, sourced: an X server of their own, and an end to everything
# they started.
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
