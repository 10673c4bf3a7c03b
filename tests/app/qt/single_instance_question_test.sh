#!/usr/bin/env bash
# A later start while the running copy waits for the answer to the review of a stick that
# just arrived, its window minimised (this desktop has no tray, so the window waits on the
# taskbar, the hardest case to restore): the later copy still hands over and ends, the running
# copy's window comes back with the review in front of it, and the review still takes its
# answer.
# Usage: single_instance_question_test.sh DRIVEWARDEN OUT_DIR (root only: it mounts a stick)
set -uo pipefail
program=${1:?program}
out=${2:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_session.sh"
. "$here/removable_stick.sh"
make_stick
start_desktop

cp "$program" "$work/app/drivewarden"
store_setting Minimized On
"$work/app/drivewarden" >>"$work/app.log" 2>&1 &
first=$!
desktop_pids+=("$first")
wait_main_window_hidden || fail "the first copy did not start hidden"
wait_watching_drives "$first" || fail "the first copy does not watch the mount table"

insert_stick
question=$(timeout 30 xdotool search --sync --onlyvisible --name "^Suspicious entries on " | head -1)
[ -n "$question" ] || fail "no review of the stick"

"$work/app/drivewarden" >>"$work/app.log" 2>&1 &
second=$!
desktop_pids+=("$second")
for _ in $(seq 300); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
wait "$second" || fail "the second copy ended with a failure"
# While it scans, the window's title names the drive.
shown=$(timeout 10 xdotool search --sync --onlyvisible --name "^Scanning" 2>/dev/null | head -1)
[ -n "$shown" ] || fail "the first copy's window was not shown"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$question" ] || fail "the review is not in front"
screenshot single-instance-question.png

# The autorun file's row is current: Space ticks it, Return presses Clean and the file goes.
xdotool key --clearmodifiers space Return
for _ in $(seq 100); do [ -e "$work/mnt/autorun.inf" ] || break; sleep 0.1; done
[ -e "$work/mnt/autorun.inf" ] && fail "the review did not take its answer"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
exit 0
