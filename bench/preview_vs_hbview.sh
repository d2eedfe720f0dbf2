#!/bin/bash
# Times the preview strip (zelk_bench, rendering only, font already open) against hb-view
# rendering the same 100-character text of LiberationSans Regular at 12, 24, 48, 96 and 160
# pixels per em (one process per size, PNG output to /dev/null). Run from a Release build folder:
#   bench/preview_vs_hbview.sh build-rel
set -e
build=${1:-build-rel}
root=$(cd "$(dirname "$0")/.." && pwd)
font="$root/tests/fonts/LiberationSans-Regular.ttf"
text="The quick brown fox jumps over the lazy dog. AVATAR To Yo WAVE, 0123456789 Typography kerns pairs!!."
runs=20
start=$(date +%s%N)
for i in $(seq $runs); do
  for s in 12 24 48 96 160; do hb-view --font-size=$s --output-format=png -o /dev/null "$font" "$text"; done
done
end=$(date +%s%N)
echo "hb-view: $(( (end - start) / runs / 1000 )) us per set of five sizes"
"$build/bench/zelk_bench" --benchmark_filter=BM_PreviewStripFiveSizes --benchmark_time_unit=us
