#!/usr/bin/env bash
# Makes the Debian source package and the binary packages from the repository's last commit:
# the upstream tarball (git archive of the tree without debian/), the source package, and with
# dpkg-buildpackage the .deb, in OUT_DIR (build/debian unless given). Further options go to
# dpkg-buildpackage: `-aarm64 -Pcross,nocheck` cross-builds the arm64 package, `-S` makes the
# source package alone. FIELDMAP_COMMIT names another commit than the last: callers that build
# more than once give the one they resolved, so that a commit made meanwhile changes nothing.
# Usage: scripts/debian-package.sh [OUT_DIR [DPKG-BUILDPACKAGE-OPTION...]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/debian}")
shift || true
commit=$(git rev-parse --verify "${FIELDMAP_COMMIT:-HEAD}^{commit}")
version=$(git show "$commit:debian/changelog" | dpkg-parsechangelog -l- -S Version)
upstream=${version%-*}
tree=$out/fieldmap-$upstream
rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="fieldmap-$upstream/" "$commit" -- . ':(exclude)debian' \
    | xz -6 -T1 >"$out/fieldmap_$upstream.orig.tar.xz"
tar -xf "$out/fieldmap_$upstream.orig.tar.xz" -C "$out"
git archive --format=tar "$commit" debian | tar -x -C "$tree"
(cd "$tree" && dpkg-buildpackage -us -uc "$@")
shopt -s nullglob
ls "$out"/*.deb "$out"/*.dsc
