#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the optimised build and under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the field tests cross-built for 64-bit
# Arm under qemu-user (CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
for preset in default asan aarch64; do
    echo "=== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
