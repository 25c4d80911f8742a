#!/usr/bin/env bash
# Installs what is missing for the web page alone and builds it (no tests): one self-contained
# HTML file, build/wasm/web/fieldmap.html.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh page
cmake --preset wasm -DBUILD_TESTING=OFF
cmake --build --preset wasm --target fieldmap_page
echo "The page: $PWD/build/wasm/web/fieldmap.html"
