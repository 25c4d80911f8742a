#!/usr/bin/env bash
# Packs the Windows program for users: fieldmap-VERSION-win64.zip (the program, its licence and
# a short readme) and fieldmap-VERSION-win64-setup.exe, a per-user installer (NSIS) with a
# Start-menu entry and an uninstaller. The windows preset's build runs it.
# usage: windows-package.sh FIELDMAP.EXE README.TXT VERSION OUT_DIR
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: windows-package.sh FIELDMAP.EXE README.TXT VERSION OUT_DIR" >&2; exit 2; }
exe=$(realpath "$1")
readme=$(realpath "$2")
version=$3
out=$4
root=$(realpath "$(dirname "$0")/..")
mkdir -p "$out"
out=$(realpath "$out")

# The zip, with fixed times and file order, so that the same program gives the same bytes.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/fieldmap.exe"
cp "$root/LICENSE" "$stage/LICENSE.txt"
cp "$readme" "$stage/README.txt"
touch -d @"${SOURCE_DATE_EPOCH:-0}" "$stage"/*
zip="$out/fieldmap-$version-win64.zip"
rm -f "$zip"
(cd "$stage" && TZ=UTC zip -q -X -D "$zip" fieldmap.exe LICENSE.txt README.txt)

makensis -V2 -DVERSION="$version" -DEXE="$exe" -DLICENSE="$root/LICENSE" \
    -DOUTFILE="$out/fieldmap-$version-win64-setup.exe" "$root/win32/installer.nsi"
