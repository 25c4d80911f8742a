#!/usr/bin/env bash
# Fails, listing the offending files, if any C++ source that git tracks is not formatted per
# .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted"
