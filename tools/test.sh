#!/usr/bin/env bash
# Installs what is missing, builds everything with clang in a Debug build with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every test, then gives every fuzz target a 30-second smoke
# run (tools/fuzz-smoke.sh; ZELK_FUZZ_SMOKE=0 leaves it out).
#
# clang compiles these sources with the sanitizers in about half the time gcc takes (ZELK_CC and
# ZELK_CXX choose another compiler). The build precompiles the common headers (ZELK_PCH=OFF leaves
# that to ccache instead, for a build folder that other work trees' builds can serve). The unit
# tests run one a core, each test executable in shards of a process each (tests/CMakeLists.txt),
# the longer checks first. The end-to-end scenarios run afterwards, ZELK_E2E_JOBS at once
# (default: one more than there are cores), each on an X display of its own: a scenario spends
# most of its time waiting for what the program shows, so a machine keeps more of them going than
# it has cores.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${ZELK_TEST_BUILD:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER="${ZELK_CC:-clang}" -DCMAKE_CXX_COMPILER="${ZELK_CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON -DZELK_TESTS=ON -DZELK_BENCH=ON \
  -DZELK_PCH="${ZELK_PCH:-ON}"
cmake --build "$BUILD"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
cores=$(nproc)
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$cores" -LE e2e || status=1
ctest --test-dir "$BUILD" --output-on-failure -j "${ZELK_E2E_JOBS:-$((cores + 1))}" -L e2e || status=1
if [ "${ZELK_FUZZ_SMOKE:-1}" != 0 ]; then
  bash tools/fuzz-smoke.sh || status=1
fi
exit $status
