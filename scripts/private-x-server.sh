#!/usr/bin/env bash
# Runs a command with an X server of its own: a private Xvfb of the given screen size, which
# DISPLAY points at (and FIELDMAP_PRIVATE_X names) while the command runs and which is stopped
# after it. Exits with the command's status. The end-to-end tests, the screenshots and the
# benchmarks that drive the program through X11 all run this way.
#
# Usage: private-x-server.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]
#
# A display number is claimed with flock on /tmp/fieldmap-x11-N.lock before the server starts.
# The lock is held by this shell and inherited by the server, so it is released only when both
# are gone: a server of another run that is still shutting down (and would remove the socket and
# lock file of a new server on its number) keeps its number claimed until it has exited. Numbers
# that another X server holds are skipped. The command starts once the server has said, through
# -displayfd, that it listens on its number: a server that could not (one in another /tmp, a
# chroot or a container, holds the number's abstract socket) exits instead, and the next number
# is tried; clients of the number would have reached that other server.
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 WIDTHxHEIGHT COMMAND [ARGUMENT...]" >&2
    exit 2
fi
size=$1
shift
scratch=$(mktemp -d)
server=

stop_server() {
    [ -n "$server" ] || return 0
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
}
trap 'stop_server; rm -rf "$scratch"' EXIT

mkfifo "$scratch/ready"

for n in $(seq 20 99); do
    exec {lock}>>"/tmp/fieldmap-x11-$n.lock" 2>/dev/null || continue
    if flock -n "$lock" && [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        # -noreset: by default the server resets when its last client leaves, and refuses
        # connections meanwhile; the tests' short-lived clients come and go. -br: a black root
        # window, so that a window shows black until its program first paints it. -displayfd:
        # the server writes its number to the FIFO once it listens, and closes the FIFO unwritten
        # if it exits first.
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset -br -displayfd 3 \
            3>"$scratch/ready" 2>"$scratch/xvfb.log" &
        server=$!
        number=
        read -r -t 30 number <"$scratch/ready"
        if [ "$number" = "$n" ]; then
            export DISPLAY=":$n" FIELDMAP_PRIVATE_X=":$n" XDG_RUNTIME_DIR="$scratch"
            unset WAYLAND_DISPLAY QT_QPA_PLATFORM
            "$@"
            exit $?
        fi
        stop_server
    fi
    exec {lock}>&-
done
echo "Xvfb did not start" >&2
cat "$scratch/xvfb.log" >&2 2>/dev/null
exit 1
