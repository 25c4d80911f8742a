#!/usr/bin/env bash
# Builds the Debian source package of the repository's last commit (scripts/debian-package.sh -S)
# the way Debian's build daemons do: in a clean chroot of Debian RELEASE (trixie, sid, ...) made
# by mmdebstrap from Debian's archive with only the build dependencies installed, by
# dpkg-buildpackage as a user without privileges and without network, the unit tests run by
# dh_auto_test. Fails unless the build succeeds and its tests ran and passed. The log and the
# packages built go to OUT_DIR (build/debian-RELEASE unless given).
# The chroot is kept as a tarball in FIELDMAP_CHROOT_CACHE (~/.cache/fieldmap unless set), one
# per release, and made again from nothing when missing, older than 7 days, or made from another
# debian/control or another version of this script. mmdebstrap runs as root when started as
# root, else in a user namespace (which needs subordinate ids, see subuid(5)).
# Usage: scripts/debian-chroot-build.sh RELEASE [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
release=$1
out=$(realpath -m "${2:-build/debian-$release}")
cache=${FIELDMAP_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fieldmap}
max_age_days=7
architecture=$(dpkg --print-architecture)
# The commit, resolved once: the chroot is made for its build dependencies, and it is built.
FIELDMAP_COMMIT=$(git rev-parse --verify "${FIELDMAP_COMMIT:-HEAD}^{commit}")
export FIELDMAP_COMMIT
key=$(git show "$FIELDMAP_COMMIT:debian/control" | cat - scripts/debian-chroot-build.sh | sha256sum | cut -c1-16)
tarball=$cache/$release-$architecture-$key.tar.zst
mode=unshare
[ "$(id -u)" -ne 0 ] || mode=root

work=$(mktemp -d)
partial=
cleanup() {
    rm -rf "$work"
    [ -z "$partial" ] || rm -f "$partial"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
mkdir -p "$out"

# The chroot: the buildd variant (the essential packages and build-essential) and the build
# dependencies that apt finds in debian/control, without their recommendations; no device nodes,
# which a user namespace could not make again. The archive's signatures are checked, but not
# how recent unstable's are (they expire within a week), so that a mirror or a clock out of step
# does not stop the test.
if [ -z "$(find "$tarball" -mtime "-$max_age_days" 2>/dev/null)" ]; then
    echo "making the $release chroot: $tarball"
    mkdir -p "$cache" "$work/control/debian"
    git show "$FIELDMAP_COMMIT:debian/control" >"$work/control/debian/control"
    partial=$(mktemp "$tarball.XXXXXX")
    # The hooks' "$1", the chroot, is for the shell that mmdebstrap runs them in.
    # shellcheck disable=SC2016
    mmdebstrap --mode="$mode" --variant=buildd --aptopt='Acquire::Check-Valid-Until "false"' \
        --customize-hook="copy-in $(printf %q "$work/control") /tmp" \
        --customize-hook='chroot "$1" apt-get build-dep --yes --no-install-recommends /tmp/control' \
        "$release" - 2>"$out/mmdebstrap.log" \
        | mmtarfilter --path-exclude='/dev/*' | zstd -q -T0 >"$partial" \
        || { tail -n 40 "$out/mmdebstrap.log"; fail "mmdebstrap could not make the $release chroot"; }
    find "$cache" -maxdepth 1 -name "$release-$architecture-*.tar.zst" -delete
    mv "$partial" "$tarball"
    partial=
fi
echo "chroot: $tarball, made $(date -r "$tarball" -u '+%F %R UTC')"

# Of the build dependencies, the source package needs debhelper alone.
bash scripts/debian-package.sh "$work/source" -S -d >"$work/source.log" 2>&1 \
    || { cat "$work/source.log"; fail "the source package"; }

# The build, in a throw-away copy of the chroot. The build's environment is its own, with as many
# jobs as this process may use processors.
export FIELDMAP_CHROOT_TARBALL=$tarball
jobs=$(nproc)
build='cd /build && dpkg-source -x fieldmap_*.dsc && cd fieldmap-*/ && dpkg-buildpackage -us -uc &&
    mkdir /build/out && mv /build/*.deb /build/*.buildinfo /build/*.changes /build/out'
# shellcheck disable=SC2016
mmdebstrap --mode="$mode" --variant=custom --skip=update \
    --setup-hook='zstd -dc "$FIELDMAP_CHROOT_TARBALL" | tar -x --numeric-owner -C "$1"' \
    --customize-hook='chroot "$1" dpkg-query -W -f="Qt \${Version}\n" qt6-base-dev' \
    --customize-hook='chroot "$1" useradd --create-home --home-dir /build builder' \
    --customize-hook="copy-in $(find "$work/source" -maxdepth 1 -type f -printf '%p ') /build" \
    --customize-hook='chroot "$1" chown -R builder: /build' \
    --customize-hook="chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin LANG=C.UTF-8 \
        DEB_BUILD_OPTIONS=parallel=$jobs CTEST_OUTPUT_ON_FAILURE=1 unshare --net runuser -u builder -- sh -c '$build'" \
    --customize-hook="sync-out /build/out $(printf %q "$out")" \
    "$release" /dev/null >"$out/build.log" 2>&1 \
    || {
        grep -E '^FAIL!|^ +Loc: |: error:' "$out/build.log" | head -n 40
        tail -n 30 "$out/build.log"
        fail "the build in the $release chroot (see $out/build.log)"
    }

summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$out/build.log") \
    || fail "no unit tests ran in the $release build (see $out/build.log)"
[[ $summary == "100% tests passed, 0 tests failed out of "* ]] || fail "$summary"
qt=$(sed -n 's/^Qt //p' "$out/build.log")
deb=$(find "$out" -maxdepth 1 -name "fieldmap_*_$architecture.deb")
[ -n "$deb" ] || fail "no package built in the $release chroot"
echo "$release: $(basename "$deb") built with Qt $qt, unit tests: $summary"
