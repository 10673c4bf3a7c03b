#!/usr/bin/env bash
# The terminal scanner as a cleaning station: --watch sees a real removable stick arrive (an NTFS
# image on a loop device whose disk is then flagged removable and mounted) and scans it; a
# SIGTERM that comes while the scan waits for its answer is heard only once the scan has ended,
# and one that comes while nothing happens ends the watch at once, with status 0.
# Usage: watch_stick_test.sh DRIVEWARDEN-SCAN. Exit 77 (skipped) with the reason when root or
# the mounts cannot be had here.
set -uo pipefail
here=$(dirname "$0")
. "$here/../qt/private_mounts.sh"
program=${1:?program}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; [ -f "$work/err" ] && sed 's/^/  err: /' "$work/err";
  [ -f "$work/out" ] && sed 's/^/  out: /' "$work/out"; exit 1; }

work=$(mktemp -d /tmp/dw-watch-XXXXXX)
. "$here/../qt/removable_stick.sh"
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  exec 3>&- 2>/dev/null
  stick_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 30 s for the extended regular expression $2 in file $1.
wait_for() {
  for _ in $(seq 300); do grep -Eq "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

make_stick

# Answers come from a pipe this script holds open, so the question waits until it writes.
mkfifo "$work/answers"
exec 3<>"$work/answers"
HOME=$work XDG_DATA_HOME=$work/data "$program" --watch --json <"$work/answers" \
  >"$work/out" 2>"$work/err" &
pid=$!
wait_watching_drives "$pid" || fail "the program does not watch the mount table"
wait_for "$work/err" "^Waiting for removable drives" || fail "no word that it waits"

insert_stick
wait_for "$work/err" "Clean all of this\? \[Y/n/e\] " || fail "the arrived stick was not scanned"
kill -TERM "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "SIGTERM ended the scan in the middle"
# The autorun file is listed unticked (it is no program): asked on its own, it is removed.
echo e >&3
wait_for "$work/err" "Autorun Worm <Autorun.Inf> found with high risk, delete it  \? \[Y/n\] " ||
  fail "the autorun file was not asked about on its own"
echo y >&3
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the watch did not end after the scan"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, expected 0"
[ -e "$work/mnt/autorun.inf" ] && fail "autorun.inf is still on the stick"

# The report is JSON Lines: the finding, its deletion with a kept copy, and the summary.
python3 - "$work/out" "$(cd "$work/mnt" && pwd -P)" <<'PY' || fail "the JSON report is not right"
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1])]
mnt = sys.argv[2]
assert all(o["version"] == 1 for o in objects), objects
finding, action, summary = objects
assert finding["type"] == "finding" and finding["rule"] == "autorun-inf", finding
assert finding["path"] == mnt + "/autorun.inf", finding
assert finding["evidence"]["attributes"] == 39, finding
assert action["action"] == "deleted" and action["kept_id"], action
assert summary["type"] == "summary" and summary["label"] == "WARDEN", summary
assert summary["drive"].endswith(":") and summary["exit_status"] == 1, summary
assert summary["history"].startswith("USB was scanned on "), summary
PY

# Waiting with nothing to do: SIGTERM ends it at once.
HOME=$work XDG_DATA_HOME=$work/data "$program" --watch --assume-no </dev/null \
  >"$work/out" 2>"$work/err" &
pid=$!
wait_watching_drives "$pid" || fail "the second watch does not watch the mount table"
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end an idle watch within 5 s"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM while idle, expected 0"
echo "PASSED"
