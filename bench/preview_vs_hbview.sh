#!/bin/bash
# Times the preview strip against hb-view rendering the same 100-character text of LiberationSans
# Regular at 12, 24, 48, 96 and 160 pixels per em: one process per size on both sides (hb-view
# writing PNG, zelk_strip writing PGM, both to /dev/null), then the strip's rendering alone with
# the font already open (zelk_bench). Run with a Release build folder:
#   bench/preview_vs_hbview.sh build-rel
set -e
build=${1:-build-rel}
cmake --build "$build" --target zelk_bench zelk_strip >/dev/null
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
start=$(date +%s%N)
for i in $(seq $runs); do
  for s in 12 24 48 96 160; do "$build/bench/zelk_strip" "$font" $s "$text" /dev/null; done
done
end=$(date +%s%N)
echo "zelk_strip (font opened in each process): $(( (end - start) / runs / 1000 )) us per set of five sizes"
"$build/bench/zelk_bench" --benchmark_filter=BM_PreviewStripFiveSizes --benchmark_time_unit=us
