# shellcheck shell=bash
# Sourced by the shell scripts that run the real program on an X server of their own
# (private-x-server.sh, beside this file): the package test and the screenshots.

# Waits until "$@" succeeds, trying every 0.1 s for 30 s: long enough for the sanitizer build on
# a loaded machine, and it returns as soon as the command does.
retry() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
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

# Prints the id of the mapped window named Form1; fails if there is none.
window_named_form1() {
    xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1 | grep .
}
