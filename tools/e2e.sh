#!/usr/bin/env bash
# Runs the end-to-end scenarios (tests/e2e) the way a loaded or small machine would: while busy
# processes compete for the processors, pinned to a few cores, at another screen size or desktop
# font size, several times in a row. Prints one line per run and a closing count; exits non-zero
# when any run failed.
#
#   tools/e2e.sh [options] [scenario names...]      (no names: every scenario)
#     --build DIR      the build folder with zelk (default build-test)
#     --runs N         runs in a row (default 1); stops at the first failed run unless --keep-going
#     --keep-going     goes on after a failed run
#     --jobs N         scenarios at once, each on its own X display (default 1)
#     --load N         N busy processes (stress-ng --cpu N) for the whole time; "cores" = one per
#                      core the scenarios may use (default 0)
#     --cores LIST     pins the scenarios and the busy processes to these cores (taskset -c LIST,
#                      e.g. 0,1 for a two-core machine)
#     --screen WxH     the X screen's size (ZELK_E2E_SCREEN, default 1280x800)
#     --font-dpi DPI   the desktop font DPI the program starts with (ZELK_E2E_FONT_DPI, QT_FONT_DPI)
#     --out DIR        screenshots and logs (default /tmp/zelk-e2e-runs)
# ZELK_E2E_WAIT (seconds, default 30; doubled for the sanitizer build) is every wait's time limit.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-test runs=1 keep_going=0 jobs=1 load=0 cores="" out=/tmp/zelk-e2e-runs
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --keep-going) keep_going=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --screen) export ZELK_E2E_SCREEN=$2; shift 2 ;;
    --font-dpi) export ZELK_E2E_FONT_DPI=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done

zelk=$build/zelk
[ -x "$zelk" ] || { echo "no $zelk: build it first (cmake --build $build --target zelk)" >&2; exit 2; }
runner=(/usr/bin/python3 tests/e2e/run_scenario.py --zelk "$zelk")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <("${runner[@]}" --list)
fi
pin=()
if [ -n "$cores" ]; then
  pin=(taskset -c "$cores")
fi

stress_pid=""
stop_load() {
  if [ -n "$stress_pid" ]; then
    kill "$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=""
  fi
}
trap stop_load EXIT
if [ "$load" = cores ]; then
  if [ -n "$cores" ]; then
    load=$(taskset -c "$cores" nproc)
  else
    load=$(nproc)
  fi
fi
if [ "$load" -gt 0 ]; then
  command -v stress-ng >/dev/null || { echo "no stress-ng: bash tools/install-deps.sh installs it" >&2; exit 2; }
  "${pin[@]}" stress-ng --cpu "$load" --quiet &
  stress_pid=$!
fi

echo "e2e: ${#names[@]} scenarios, $runs run(s), $jobs at once, load $load${cores:+, cores $cores}," \
  "screen ${ZELK_E2E_SCREEN:-1280x800}${ZELK_E2E_FONT_DPI:+, font DPI $ZELK_E2E_FONT_DPI}"
passed_runs=0 failed_runs=0
for run in $(seq 1 "$runs"); do
  dir=$out/run$run
  rm -rf "$dir"
  mkdir -p "$dir"
  start=$(date +%s)
  # each scenario in its own runner process: its own display, its own log
  printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} sh -c \
    "$(printf '%q ' "${pin[@]}" "${runner[@]}") --out $(printf '%q' "$dir") {} > $(printf '%q' "$dir")/{}.log 2>&1; echo \$? > $(printf '%q' "$dir")/{}.rc" || true
  secs=$(( $(date +%s) - start ))
  failed=()
  for n in "${names[@]}"; do
    [ "$(cat "$dir/$n.rc" 2>/dev/null)" = 0 ] || failed+=("$n")
  done
  ok=$(( ${#names[@]} - ${#failed[@]} ))
  echo "run $run: $ok passed, ${#failed[@]} failed in ${secs} s${failed[*]:+ (failed: ${failed[*]})}"
  for n in "${failed[@]}"; do
    grep -m1 -A3 '^FAIL' "$dir/$n.log" | sed 's/^/    /' || true
  done
  if [ ${#failed[@]} -eq 0 ]; then
    passed_runs=$((passed_runs + 1))
  else
    failed_runs=$((failed_runs + 1))
    [ "$keep_going" = 1 ] || break
  fi
done
echo "e2e runs: $passed_runs passed, $failed_runs failed"
[ "$failed_runs" -eq 0 ]
