#!/usr/bin/env bash
# Start-up to the window shown and idle memory of the program's window against a bare Qt
# Widgets window (medians of several runs, each a fresh process), and the time to load a
# 1,000,000-line scan.log into the history list. Usage: bench/window_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: bench/window_bench.sh BUILD_DIR [RUNS]}
runs=${2:-9}
program=$build/bench/window_startup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
if [ -z "${DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
measure() {  # mode key
  for _ in $(seq "$runs"); do "$work/window_startup" "$1" 2>/dev/null | awk -v k="$2" '$1==k {print $2}'; done | median
}

min_ms=$(measure --minimal shown_ms); min_kb=$(measure --minimal idle_kb)
dw_ms=$(measure --warden shown_ms); dw_kb=$(measure --warden idle_kb)
echo "platform: ${QT_QPA_PLATFORM:-xcb on $DISPLAY}, $runs runs each, medians"
printf 'start-up to shown: minimal %.1f ms, drivewarden %.1f ms, ratio %.2f (goal <= 1.3)\n' \
  "$min_ms" "$dw_ms" "$(awk -v a="$dw_ms" -v b="$min_ms" 'BEGIN {print a / b}')"
printf 'idle memory (RSS): minimal %d kB, drivewarden %d kB, ratio %.2f (goal <= 1.2)\n' \
  "$min_kb" "$dw_kb" "$(awk -v a="$dw_kb" -v b="$min_kb" 'BEGIN {print a / b}')"
"$work/window_startup" --history 1000000 >/dev/null 2>&1 || true  # writes the file once
"$work/window_startup" --history 1000000 2>/dev/null | sed 's/^/1,000,000-line scan.log: /'
