#!/usr/bin/env bash
# Installs what is missing for the program alone, builds it (no tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake --preset default -DBUILD_TESTING=OFF
cmake --build --preset default --target fieldmap
exec build/default/app/fieldmap "$@"
