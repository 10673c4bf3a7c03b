#!/usr/bin/env bash
# The whole process's CPU time and peak memory, start-up to the window shown and idle memory of
# the program's window against a bare Qt Widgets window and against the floor: plain widgets
# showing the same controls and texts (medians of several runs, each a fresh process), and the
# time to load a 1,000,000-line scan.log into the history list.
# Usage: bench/window_bench.sh BUILD_DIR [RUNS]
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

# Each run prints every figure once; the runs of each mode go to one file. The modes take turns,
# so a machine that slows down meanwhile slows all of them alike.
modes=(--minimal --floor --warden)
for _ in $(seq "$runs"); do
  for mode in "${modes[@]}"; do "$work/window_startup" "$mode" 2>/dev/null >>"$work/runs$mode"; done
done
median_of() { awk -v k="$2" '$1==k {print $2}' "$work/runs$1" | median; }
ratio() { awk -v a="$2" -v b="$1" 'BEGIN {printf "%.2f", a / b}'; }
echo "platform: ${QT_QPA_PLATFORM:-xcb on $DISPLAY}, $runs runs each, medians"
for figure in "cpu_ms:whole-process CPU (user + sys):ms:1.3" "peak_kb:peak memory (RSS):kB:1.2" \
  "shown_ms:start-up to shown:ms:" "idle_kb:idle memory (RSS):kB:"; do
  IFS=: read -r key label unit goal <<<"$figure"
  min=$(median_of --minimal "$key") floor=$(median_of --floor "$key") dw=$(median_of --warden "$key")
  printf '%s: minimal %s, floor %s, drivewarden %s %s; ratio to minimal %s, to floor %s%s\n' \
    "$label" "$min" "$floor" "$dw" "$unit" "$(ratio "$min" "$dw")" "$(ratio "$floor" "$dw")" \
    "${goal:+ (goal <= $goal)}"
done
"$work/window_startup" --history 1000000 >/dev/null 2>&1 || true  # writes the file once
"$work/window_startup" --history 1000000 2>/dev/null | sed 's/^/1,000,000-line scan.log: /'
