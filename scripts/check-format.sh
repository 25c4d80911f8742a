#!/usr/bin/env bash
# Fails, listing the offending files, if any C++ source is not formatted per .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune \
    -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted"
