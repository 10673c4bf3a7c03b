#!/usr/bin/env bash
# The terminal scanner keeping and removing a folder of a few hundred files is killed with
# SIGKILL at moments spread over its work. Afterwards every original file must be on the stick
# with its bytes or come back from the kept items, and every kept item must restore.
# Usage: killed_keep_test.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/dw-killed.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data

originals=$work/originals
mkdir -p "$originals/Recycler"
for i in $(seq 1 300); do
  head -c 204800 /dev/urandom >"$originals/Recycler/part$i.bin"
done
(cd "$originals" && find . -type f -print0 | xargs -0 sha256sum | sort -k2) >"$work/expected"

# How long one whole run takes here, so that the kills fall all over it.
cp -a "$originals" "$work/stick"
start=$(date +%s%N)
"$program" --assume-yes "$work/stick" >/dev/null 2>&1 || true
whole=$(( ($(date +%s%N) - start) / 1000000 ))
echo "one whole run: $whole ms"

failed=0
cut_short=0
for round in 1 2 3 4 5 6 7 8 9 10; do
  rm -rf "$work/stick" "$XDG_DATA_HOME" "$work/back"
  cp -a "$originals" "$work/stick"
  # Spread over the run and past its end (runs differ), with a random part so that each run of the test meets other moments.
  delay=$(( whole * round / 7 + RANDOM % (whole / 7 + 1) ))
  "$program" --assume-yes "$work/stick" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  mkdir -p "$work/back"
  for id in $("$program" --kept | tail -n +2 | cut -f1); do
    mkdir "$work/back/$id"
    if ! "$program" --restore "$id" --to "$work/back/$id" >/dev/null; then
      echo "round $round (killed after $delay ms): kept item $id does not restore"
      failed=1
    fi
  done
  # Every file now on the stick or in a restored item, by its place below the root: an original
  # is lost unless one of them has its place and its bytes.
  {
    (cd "$work/stick" && find . -type f -print0 | xargs -0 -r sha256sum)
    for item in "$work"/back/*/; do
      if [ -d "$item" ]; then (cd "$item" && find . -type f -print0 | xargs -0 -r sha256sum); fi
    done
  } | LC_ALL=C sort -u >"$work/found"
  lost=$(LC_ALL=C sort "$work/expected" | LC_ALL=C comm -23 - "$work/found" | wc -l)
  kept=$(find "$work/back" -mindepth 1 -maxdepth 1 | wc -l)
  left=0  # the folder is gone when the kill came after the whole removal
  [ -d "$work/stick/Recycler" ] && left=$(find "$work/stick/Recycler" -type f | wc -l)
  # A copy cut short is cleared by the next keep, which says so only on the diagnostic stream.
  # A kill before the store was first made leaves no store at all.
  incoming=0
  [ -d "$XDG_DATA_HOME" ] && incoming=$(find "$XDG_DATA_HOME" -name '.incoming-*' | wc -l)
  if [ "$incoming" -gt 0 ]; then
    cut_short=$((cut_short + 1))
    rm -rf "$work/other"
    mkdir -p "$work/other"
    printf '[autorun]\r\nopen=x.exe\r\n' >"$work/other/autorun.inf"
    "$program" --assume-yes "$work/other" >"$work/out" 2>"$work/log" || true
    if find "$XDG_DATA_HOME" -name '.incoming-*' | grep -q .; then
      echo "round $round: a copy cut short stays in the store after the next keep"
      failed=1
    fi
    if ! grep -q "a copy that was cut short" "$work/log" || grep -q "cut short" "$work/out"; then
      echo "round $round: clearing a copy cut short is not told on the diagnostic stream alone"
      failed=1
    fi
  fi
  echo "round $round: killed after $delay ms; $left files left on the stick, $kept kept items, $lost lost"
  [ $lost -eq 0 ] || failed=1
done
echo "$cut_short rounds left a copy cut short"
exit $failed
