#!/usr/bin/env bash
# One running copy per user session, on a real X server with a panel's watcher host on a private
# session bus: a second start hands over to the first copy, whose window, hidden in the tray,
# comes back; the second copy ends, and the panel holds one icon. A copy killed outright leaves
# its lock behind, and the next start still runs and takes the hand-overs.
# Usage: single_instance_test.sh DRIVEWARDEN OUT_DIR
set -uo pipefail
program=${1:?program}
out=${2:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_session.sh"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c "import dbus, gi" 2>/dev/null || skip "python3-dbus or python3-gi is not installed"
start_desktop
log=$work/panel.log
start_bg "$py" "$here/status_notifier_host.py" "$log"
for _ in $(seq 50); do grep -q '^ready$' "$log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready$' "$log" || fail "the panel's host did not start"

cp "$program" "$work/app/drivewarden"
copies() { pgrep -fc "^$work/app/drivewarden\$"; }
registrations() { grep -c '^registered ' "$log"; }
# Starts a copy in the background; its process id is in $started.
start_copy() {
  "$work/app/drivewarden" >>"$work/app.log" 2>&1 &
  started=$!
  desktop_pids+=("$started")
}

# The first copy starts hidden in the tray.
store_setting Minimized On
start_copy
first=$started
for _ in $(seq 100); do grep -q '^balloon ' "$log" && break; sleep 0.1; done
grep -q '^balloon ' "$log" || fail "the first copy did not go into the tray"
[ -z "$(xdotool search --onlyvisible --name "^Corvantis Drive Warden Kit$" 2>/dev/null)" ] ||
  fail "the first copy's window is not hidden"

start_copy
second=$started
for _ in $(seq 200); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
wait "$second"
[ $? -eq 0 ] || fail "the second copy ended with a failure"
[ -n "$(visible_main_window 10)" ] || fail "the first copy's window was not shown"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
[ "$(copies)" -eq 1 ] || fail "$(copies) copies run"
[ "$(registrations)" -eq 1 ] || { cat "$log"; fail "the panel holds $(registrations) icons"; }
screenshot single-instance-shown.png

# A crash leaves the lock behind; it never blocks the next start.
kill -KILL "$first"
wait "$first" 2>/dev/null
[ -e "$XDG_RUNTIME_DIR/drivewarden.lock" ] || fail "no lock file was left to test with"
start_copy
third=$started
for _ in $(seq 100); do [ "$(registrations)" -eq 2 ] && break; sleep 0.1; done
[ "$(registrations)" -eq 2 ] || fail "the start after a crash did not put its icon in the tray"
sleep 1
kill -0 "$third" 2>/dev/null || fail "the start after a crash ended"
start_copy
fourth=$started
for _ in $(seq 200); do kill -0 "$fourth" 2>/dev/null || break; sleep 0.1; done
kill -0 "$fourth" 2>/dev/null && fail "a later copy did not hand over to the copy started after the crash"
[ -n "$(visible_main_window 10)" ] || fail "the window of the copy started after the crash was not shown"
[ "$(copies)" -eq 1 ] || fail "$(copies) copies run after the crash"
exit 0
