# shellcheck shell=bash
# Sourced by the scripts that run the real program under Xvfb.

# Waits until "$@" succeeds, trying every 0.1 s for 30 s: long enough for the sanitizer build on
# a loaded machine, and it returns as soon as the command does.
retry() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Starts a private Xvfb and points DISPLAY at it; the scratch folder $1 also serves as
# XDG_RUNTIME_DIR. Sets xvfb_pid.
#
# A display number is claimed with flock on /tmp/fieldmap-x11-N.lock before the server starts.
# The lock is held by this shell and inherited by the server, so it is released only when both
# are gone: a server of another run that is still shutting down (and would remove the socket and
# lock file of a new server on its number) keeps its number claimed until it has exited. Numbers
# that another X server holds are skipped, and the new server must answer a client before the
# program starts.
start_xvfb() {
    local scratch=$1 n
    for n in $(seq 20 99); do
        exec {x11_lock_fd}>>"/tmp/fieldmap-x11-$n.lock" 2>/dev/null || continue
        if flock -n "$x11_lock_fd" && [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            # -noreset: by default the server resets when its last client leaves, and refuses
            # connections meanwhile; the probe below would be such a client.
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$scratch/xvfb.log" &
            xvfb_pid=$!
            if xvfb_answers "$n"; then
                export DISPLAY=":$n" XDG_RUNTIME_DIR="$scratch"
                unset WAYLAND_DISPLAY QT_QPA_PLATFORM
                return 0
            fi
            stop_xvfb
            continue
        fi
        exec {x11_lock_fd}>&-
    done
    echo "Xvfb did not start"
    cat "$scratch/xvfb.log" 2>/dev/null
    return 1
}

# Waits until the server started as $xvfb_pid answers on display $1 and holds its lock file;
# fails at once if it has exited (another server took the number first).
xvfb_answers() {
    local deadline=$((SECONDS + 30))
    until [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$xvfb_pid" ] \
        && xdpyinfo -display ":$1" >/dev/null 2>&1; do
        kill -0 "$xvfb_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Stops the server and waits until it is gone, then gives up the display number.
stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    stop_process "$xvfb_pid"
    xvfb_pid=
    [ -n "${x11_lock_fd:-}" ] && exec {x11_lock_fd}>&-
    x11_lock_fd=
}

# Stops the process $1 (if any) and waits until it is gone.
stop_process() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

# Prints the id of the program's window once it is there; fails without one.
wait_for_window() {
    retry window_named_form1
}

# Prints the id of the window named Form1; fails if there is none.
window_named_form1() {
    xdotool search --name '^Form1$' 2>/dev/null | head -n 1 | grep .
}
