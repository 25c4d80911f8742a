#!/usr/bin/env bash
# The installer as a user runs it, silently, under Wine in a prefix of its own (made by
# scripts/wine.sh): the program, its licence and uninstaller in the user's programs folder, the
# Start-menu entry and the uninstall entry; then the uninstaller takes all of them away again.
# usage: installer_test.sh PREFIX SETUP.EXE FIELDMAP.EXE
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: installer_test.sh PREFIX SETUP.EXE FIELDMAP.EXE" >&2; exit 2; }
export WINEPREFIX=$1 WINEDEBUG=-all
setup=$2
exe=$3
unset DISPLAY WAYLAND_DISPLAY

failed=0
check() { # what, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}

# A Windows folder of the user's as a Linux path.
folder() {
    winepath -u "$(wine cmd /c echo "%$1%" </dev/null | tr -d '\r')"
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\fieldmap'
# shellcheck disable=SC2317 # called through check
registered() {
    wine reg query "$uninstall_key" /v DisplayVersion </dev/null >/dev/null 2>&1
}
# shellcheck disable=SC2317
unregistered() {
    ! registered
}

programs="$(folder LOCALAPPDATA)/Programs/fieldmap"
menu="$(folder APPDATA)/Microsoft/Windows/Start Menu/Programs/fieldmap.lnk"

wine "$setup" /S </dev/null
wineserver -w
check "the program is installed as built" cmp -s "$exe" "$programs/fieldmap.exe"
check "the licence is installed" test -s "$programs/LICENSE.txt"
check "the Start menu has an entry" test -s "$menu"
check "the uninstaller is registered" registered

# The uninstaller copies itself away to delete itself, and that copy ends after it returns.
wine "$programs/uninstall.exe" /S </dev/null
wineserver -w
check "the program folder is gone" test ! -e "$programs"
check "the Start-menu entry is gone" test ! -e "$menu"
check "the uninstall entry is gone" unregistered
exit $failed
