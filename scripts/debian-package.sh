#!/usr/bin/env bash
# Makes the Debian source package and the binary packages from the repository's last commit:
# the upstream tarball (git archive of the tree without debian/), the source package, and with
# dpkg-buildpackage the .deb, in OUT_DIR (build/debian unless given). Further options go to
# dpkg-buildpackage: `-aarm64 -Pcross,nocheck` cross-builds the arm64 package, `-S` makes the
# source package alone.
# Usage: scripts/debian-package.sh [OUT_DIR [DPKG-BUILDPACKAGE-OPTION...]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/debian}")
shift || true
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
tree=$out/fieldmap-$upstream
rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="fieldmap-$upstream/" HEAD -- . ':(exclude)debian' \
    | xz -6 -T1 >"$out/fieldmap_$upstream.orig.tar.xz"
tar -xf "$out/fieldmap_$upstream.orig.tar.xz" -C "$out"
git archive --format=tar HEAD debian | tar -x -C "$tree"
(cd "$tree" && dpkg-buildpackage -us -uc "$@")
shopt -s nullglob
ls "$out"/*.deb "$out"/*.dsc
