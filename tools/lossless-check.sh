#!/bin/bash
# Opens and saves each font unedited with zelk_roundtrip, directly and through a glyph data file,
# and compares every result with its source (tests/fontio/lossless_compare.py: fontTools,
# ots-sanitize, hb-shape). Usage: tools/lossless-check.sh [-n] FONT...   (-n: no glyph data file)
# ZELK_ROUNDTRIP names the tool (default: build-rel, else build-test).
here=$(cd "$(dirname "$0")/.." && pwd)
tool=${ZELK_ROUNDTRIP:-}
[ -z "$tool" ] && for b in build-rel build-test; do [ -x "$here/$b/bench/zelk_roundtrip" ] && tool=$here/$b/bench/zelk_roundtrip && break; done
[ -x "$tool" ] || { echo "zelk_roundtrip not built" >&2; exit 2; }
gfs=1
[ "$1" = "-n" ] && { gfs=0; shift; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compare="/usr/bin/python3 $here/tests/fontio/lossless_compare.py"
status=0
for font in "$@"; do
  name=$(basename "$font"); ext=${name##*.}; [ "$ext" = ttc ] && ext=ttf
  if ASAN_OPTIONS=detect_leaks=0 "$tool" "$font" "$work/out.$ext" >"$work/log" 2>&1; then
    r=$($compare "$font" "$work/out.$ext" | tr '\n' ';')
  else
    r="FAILED $(tr '\n' ' ' <"$work/log")"
  fi
  echo "$name direct: $r"; [ "$r" = "OK;" ] || status=1
  [ $gfs = 1 ] || continue
  if ASAN_OPTIONS=detect_leaks=0 "$tool" "$font" "$work/x.gfs" >"$work/log" 2>&1 &&
     ASAN_OPTIONS=detect_leaks=0 "$tool" "$work/x.gfs" "$work/out2.$ext" >>"$work/log" 2>&1; then
    r=$($compare "$font" "$work/out2.$ext" | tr '\n' ';')
  else
    r="FAILED $(tr '\n' ' ' <"$work/log")"
  fi
  echo "$name through .gfs: $r"; [ "$r" = "OK;" ] || status=1
done
exit $status
