# Sourced by the scripts that run the real program under Xvfb.

# Starts Xvfb on a free display (it reports the number) and points DISPLAY at it; the scratch
# folder $1 also serves as XDG_RUNTIME_DIR. Sets xvfb_pid.
start_xvfb() {
    local scratch=$1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" \
        2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; return 1; }
    export DISPLAY=":$(cat "$scratch/display")" XDG_RUNTIME_DIR="$scratch"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# Prints the id of the program's window once it is there (10 s at most); fails without one.
wait_for_window() {
    local window=
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}
