#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the optimised build and under
# AddressSanitizer and UndefinedBehaviorSanitizer; on x86-64 also the whole program and its tests
# cross-built for 64-bit Arm and run under qemu-user (an arm64 machine runs them natively); and
# the parts without a toolkit and their tests as WebAssembly, run under Node.js; and on x86-64
# the Windows program and those parts for 64-bit Windows, run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
presets=(default asan)
[ "$(dpkg --print-architecture)" = amd64 ] && presets+=(arm64)
presets+=(wasm)
[ "$(dpkg --print-architecture)" = amd64 ] && presets+=(windows)
for preset in "${presets[@]}"; do
    echo "=== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
