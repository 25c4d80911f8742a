#!/usr/bin/env bash
# Builds the Debian package, inspects it, has lintian, appstreamcli and desktop-file-validate
# judge it, checks that apt would install it, unpacks it and starts the program the way its
# desktop entry says, on the X server it is run with (scripts/private-x-server.sh); then closes it.
# Usage: FIELDMAP_APP_ID=ID package_test.sh BUILD_DIR WM_CLOSE ARCHITECTURE [EMULATOR...]
# ARCHITECTURE is the Debian architecture the program is built for; a cross-built program is
# started under EMULATOR.
set -uo pipefail

build=$1
wm_close=$2
architecture=$3
emulator=("${@:4}")
work=$(mktemp -d)
app_pid=
cleanup() {
    stop_process "$app_pid"
    rm -rf "$work"
}
# shellcheck source=SCRIPTDIR/../../scripts/x11_session.sh
source "$(dirname "$0")/../../scripts/x11_session.sh"
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work/out" -maxdepth 1 -name "*.deb" | head -n 1)
[ -n "$deb" ] || fail "no package built"
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] \
    || fail "architecture $(dpkg-deb -f "$deb" Architecture), not $architecture"
[[ "$(basename "$deb")" == *_"$architecture".deb ]] || fail "file name does not say $architecture"

contents=$(dpkg-deb -c "$deb")
app_id=$FIELDMAP_APP_ID
files=(./usr/bin/fieldmap "./usr/share/applications/$app_id.desktop"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" "./usr/share/metainfo/$app_id.metainfo.xml"
    ./usr/share/man/man1/fieldmap.1.gz ./usr/share/doc/fieldmap/copyright
    ./usr/share/doc/fieldmap/changelog.gz)
for file in "${files[@]}"; do
    grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
done
[ "$(grep -c -v '/$' <<<"$contents")" -eq ${#files[@]} ] || { echo "$contents"; fail "unexpected files"; }

# Any error or warning fails; the informational tags are shown.
lintian --fail-on error,warning --tag-display-limit 0 -I "$deb" 2>&1 \
    | grep -v 'running with root privileges' | tee "$work/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian"
[ ! -s "$work/lintian.log" ] || fail "lintian has something to say"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libc6; do
    grep -q "\b$package\b" <<<"$depends" || fail "does not depend on $package"
done

recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = qt6-wayland ] || fail "recommends '$recommends', not qt6-wayland"

apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt"; }

dpkg-deb -x "$deb" "$work/root"
readelf -S "$work/root/usr/bin/fieldmap" | grep -q -E '\.symtab|\.debug_|\.comment' && fail "not stripped"
entry=$work/root/usr/share/applications/$app_id.desktop
validation=$(desktop-file-validate "$entry" 2>&1) && [ -z "$validation" ] \
    || { echo "$validation"; fail "desktop entry"; }
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" \
    || fail "AppStream metainfo"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = fieldmap ] || fail "Exec line is '$exec_line'"

[ -n "${FIELDMAP_PRIVATE_X:-}" ] || fail "run under scripts/private-x-server.sh"
program=$(PATH="$work/root/usr/bin:$PATH" command -v "$exec_line")
[ "$program" = "$work/root/usr/bin/fieldmap" ] || fail "Exec line finds '$program'"
"${emulator[@]}" "$program" 2>"$work/err" &
app_pid=$!
window=$(wait_for_window) || { cat "$work/err"; fail "the packaged program showed no window"; }
"$wm_close" "$window"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "the packaged program started from its desktop entry and closed with status 0"
