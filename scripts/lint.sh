#!/usr/bin/env bash
# Fails, saying where, if shellcheck finds anything in a shell script (.shellcheckrc says what
# it leaves alone) or pyflakes a fault in a Python script, among the files git tracks (and the
# package's autopkgtest).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t shell < <(git ls-files '*.sh' .ci/run debian/tests/installed-program)
mapfile -t python < <(git ls-files '*.py')
shellcheck --external-sources --source-path=SCRIPTDIR "${shell[@]}"
pyflakes3 "${python[@]}"
echo "${#shell[@]} shell and ${#python[@]} Python scripts checked"
