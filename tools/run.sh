#!/usr/bin/env bash
# Installs what is missing, builds Zelk and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_TESTS=OFF -DZELK_BENCH=OFF
cmake --build build --target zelk
exec ./build/zelk
