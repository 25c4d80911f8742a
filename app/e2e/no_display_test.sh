#!/usr/bin/env bash
# Started where no display can be opened, the program says so in one line and exits with 1.
# Usage: no_display_test.sh FIELDMAP
set -uo pipefail
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=/tmp "$1" 2>&1 >/dev/null)
status=$?
echo "status $status, stderr: $err"
[ "$status" -eq 1 ] || exit 1
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || exit 1
[[ "$err" == "fieldmap: cannot open a display"* ]]
