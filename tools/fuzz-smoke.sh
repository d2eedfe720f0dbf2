#!/usr/bin/env bash
# Smoke run of the fuzz targets: builds them with clang in their own small build folder (only
# zelk_core and fuzz/; the common headers precompiled unless ZELK_PCH=OFF), then runs every target
# for FUZZ_SECONDS (30) on its seed corpus, as many at a time as there are cores. Fails when a target does not build, crashes, goes past the
# memory limit or hangs on one input (a minute). New inputs and crash files go to the build
# folder, never into the source tree. Usage: tools/fuzz-smoke.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${ZELK_FUZZ_BUILD:-build-fuzz-smoke}
SECONDS_EACH=${FUZZ_SECONDS:-30}
JOBS=${FUZZ_JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELK_FUZZ=ON -DZELK_TESTS=OFF -DZELK_BENCH=OFF -DZELK_PCH="${ZELK_PCH:-ON}" >/dev/null
cmake --build "$BUILD" --target zelk_fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

OUT="$ROOT/$BUILD/smoke"
rm -rf "$OUT"
mkdir -p "$OUT"

run_one() {
  local t=$1 out=$2 root=$3 secs=$4
  local dir="$out/$t"
  mkdir -p "$dir/new" "$dir/crash"
  local seeds="$root/fuzz/corpus/$t"
  # A target without seeds yet starts from nothing.
  [ -d "$seeds" ] || seeds="$dir/new"
  # The first corpus folder receives new inputs: a scratch folder, so the seeds stay as they are.
  if (cd "$dir" && nice -n 19 "$root/$BUILD_DIR/fuzz/$t" -max_total_time="$secs" -timeout=60 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$dir/crash/" "$dir/new" "$seeds" >"$dir/log" 2>&1); then
    echo "$t: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$') runs"
  else
    echo "$t: FAILED (log: $dir/log)"
    tail -n 40 "$dir/log"
    return 1
  fi
}
export -f run_one
export BUILD_DIR="$BUILD"

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$OUT" "$ROOT" "$SECONDS_EACH" || status=1
if [ $status -ne 0 ]; then
  echo "fuzz smoke run failed; crash inputs are in $OUT/<target>/crash/" >&2
fi
exit $status
