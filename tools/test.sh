#!/usr/bin/env bash
# Installs what is missing, builds everything in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then gives every fuzz target a 30-second smoke
# run (tools/fuzz-smoke.sh; ZELK_FUZZ_SMOKE=0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${ZELK_TEST_BUILD:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON -DZELK_TESTS=ON -DZELK_BENCH=ON
cmake --build "$BUILD"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
if [ "${ZELK_FUZZ_SMOKE:-1}" != 0 ]; then
  bash tools/fuzz-smoke.sh
fi
