#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX, which it makes first if it is missing:
# the emulator through which the windows preset's build lists the tests of each test program and
# CTest runs them. Without a program it only makes the prefix and starts its server.
#
# Usage: wine.sh PREFIX [PROGRAM [ARGUMENT...]]
#
# The programs are console programs: they run with no display (DISPLAY and WAYLAND_DISPLAY are
# unset), so that Wine starts no X driver, and with Wine's own messages off. Debian 12's `wine`
# runs 64-bit programs through its wine64 loader.
#
# What is shared by the programs of one prefix is set up under an flock on PREFIX.lock, so that
# programs started together wait for it:
# - the prefix itself, which takes seconds to make, and is taken as made only once PREFIX/.made
#   exists: one left half-made by an interrupted run is made anew. The wineserver that wineboot
#   started is waited for until it has gone, so that no program joins a server made for it;
# - the prefix's wineserver and Wine's system processes (winedevice.exe, ...). Started by the
#   first program of a server, those would hold that program's standard error open until the
#   server goes, and CTest waits for the end of a test's output: so the server is started here
#   with its output going nowhere, kept 30 s after its last program (so that tests run one
#   after another do not meet it shutting down), and a program that writes nothing is its first.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PREFIX [PROGRAM [ARGUMENT...]]" >&2
    exit 2
fi
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$(dirname "$prefix")"
exec {lock}>>"$prefix.lock"
flock "$lock"
if [ ! -e "$prefix/.made" ]; then
    rm -rf "$prefix"
    # No Mono or Gecko: nothing here needs them, and without them there is nothing to offer to
    # download.
    if ! WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >"$prefix.log" 2>&1 {lock}>&- \
        || ! wineserver -w >>"$prefix.log" 2>&1; then
        cat "$prefix.log" >&2
        echo "$0: could not make the Wine prefix $prefix" >&2
        exit 1
    fi
    touch "$prefix/.made"
fi
# wineserver exits with status 2 where the prefix has a server already.
if wineserver -p30 </dev/null >/dev/null 2>&1 {lock}>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 {lock}>&-
fi
exec {lock}>&-

[ $# -eq 0 ] || exec wine "$@"
