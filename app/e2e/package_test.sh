#!/usr/bin/env bash
# Makes the Debian source and binary packages the Debian way (scripts/debian-package.sh, which
# runs dpkg-buildpackage) and judges them: lintian on the source package, the .changes and the
# binaries; for the build machine's architecture, a second build that must give bit-identical
# .debs, and the package's autopkgtest run on this machine (autopkgtest's null runner, as root);
# then inspects the .deb, has appstreamcli and desktop-file-validate judge it, checks that apt
# would install it, unpacks it and starts the program the way its desktop entry says, on the X
# server it is run with (scripts/private-x-server.sh); then closes it.
# Usage: FIELDMAP_APP_ID=ID package_test.sh SOURCE_DIR WM_CLOSE ARCHITECTURE [EMULATOR...]
# ARCHITECTURE is the Debian architecture the program is built for: another than the machine's
# is cross-built (the cross and nocheck build profiles), and its program started under EMULATOR.
set -uo pipefail

source_dir=$1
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

# Both builds are of one commit, whatever is committed while they run.
FIELDMAP_COMMIT=$(git -C "$source_dir" rev-parse --verify "HEAD^{commit}") || fail "no commit"
export FIELDMAP_COMMIT
echo "commit: $FIELDMAP_COMMIT"

# Makes the packages in $1, with further options for dpkg-buildpackage.
make_packages() {
    local out=$1
    shift
    bash "$source_dir/scripts/debian-package.sh" "$out" "$@" >"$work/build.log" 2>&1 \
        || { tail -n 60 "$work/build.log"; fail "dpkg-buildpackage $*"; }
}
native=$(dpkg --print-architecture)
if [ "$architecture" = "$native" ]; then
    make_packages "$work/out"
else
    make_packages "$work/out" -a"$architecture" -Pcross,nocheck
fi
deb=$(find "$work/out" -maxdepth 1 -name "fieldmap_*_$architecture.deb" | head -n 1)
changes=$(find "$work/out" -maxdepth 1 -name "*.changes" | head -n 1)
[ -n "$deb" ] && [ -n "$changes" ] || fail "no package built: $(ls "$work/out")"
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] \
    || fail "architecture $(dpkg-deb -f "$deb" Architecture), not $architecture"

# Any error or warning fails, and so does any informational tag. The tags left out: the first
# upload is to close its ITP bug, a number that only Debian's bug tracker can give, and
# debian/upstream/metadata names no bug tracker or repository, as the project has no public ones
# yet.
left_out=initial-upload-closes-no-bugs
left_out+=,upstream-metadata-missing-bug-tracking,upstream-metadata-missing-repository
lintian --fail-on error,warning --tag-display-limit 0 -I --suppress-tags "$left_out" "$changes" \
    2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian"
[ ! -s "$work/lintian.log" ] || fail "lintian has something to say"
echo "lintian: nothing to say on $(basename "$changes") (source, .dsc and binaries)"

if [ "$architecture" = "$native" ]; then
    # Reproducible: the same source built again, in another folder, gives the same .debs.
    make_packages "$work/again"
    for built in "$work"/out/*.deb; do
        other=$work/again/$(basename "$built")
        if ! cmp -s "$built" "$other"; then
            diffoscope "$built" "$other" | head -n 80
            fail "$(basename "$built") differs between two builds"
        fi
    done
    echo "reproducible: two builds gave bit-identical .debs"

    # The package's own tests, on this machine with the package installed.
    tree=$(find "$work/out" -mindepth 1 -maxdepth 1 -type d -name 'fieldmap-*' | head -n 1)
    if [ "$(id -u)" -eq 0 ]; then
        autopkgtest --output-dir "$work/autopkgtest" "$deb" "$tree" -- null \
            >"$work/autopkgtest.log" 2>&1 \
            || { tail -n 40 "$work/autopkgtest.log"; fail "autopkgtest"; }
        grep -E '^installed-program +PASS' "$work/autopkgtest.log" || fail "autopkgtest: no pass"
    else
        echo "skipped: autopkgtest with the null runner installs the package: needs root"
    fi
fi

contents=$(dpkg-deb -c "$deb")
app_id=$FIELDMAP_APP_ID
files=(./usr/bin/fieldmap "./usr/share/applications/$app_id.desktop"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" "./usr/share/metainfo/$app_id.metainfo.xml"
    ./usr/share/man/man1/fieldmap.1.gz ./usr/share/doc/fieldmap/copyright
    ./usr/share/doc/fieldmap/changelog.Debian.gz)
for file in "${files[@]}"; do
    grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
done
[ "$(grep -c -v '/$' <<<"$contents")" -eq ${#files[@]} ] || { echo "$contents"; fail "unexpected files"; }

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
