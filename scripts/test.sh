#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the optimised build and
# under AddressSanitizer and UndefinedBehaviorSanitizer (CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
for preset in default asan; do
    echo "=== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
