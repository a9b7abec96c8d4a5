#!/usr/bin/env bash
# Installs what is missing, builds Zelto and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/einrichten.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec ./build/app/zelto "$@"
