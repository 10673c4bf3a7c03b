#!/bin/sh
# drivewarden.exe under Wine started twice in one session: the first copy goes into the tray on
# its first minimise, the second start brings its window back, shown and restored, and ends;
# one copy keeps running. A copy killed outright never blocks the next start. A screenshot of
# the window brought back goes into the build folder.
# Usage: single_instance_test.sh DRIVEWARDEN_EXE PROBE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 probe=$2 work=$3
. "$(dirname "$0")/wine_session.sh"

rm -rf "$work"
mkdir -p "$work/app"
cp "$exe" "$work/app/drivewarden.exe" || fail "cannot copy $exe"
start_xvfb
command -v import >/dev/null 2>&1 || skip "ImageMagick's import is not installed (Debian package imagemagick)"
wine reg delete 'HKCU\Software\Quillane' /f >/dev/null 2>&1
run_probe() { timeout 120 wine "$probe" "$@"; }
# This test's own copies: started by the full path of the program it copied, which Wine keeps
# as the process's first argument; a drivewarden.exe of another test or user is none of them.
app=$work/app/drivewarden.exe
own_copies() {
  for pid in $(pgrep -x drivewarden.exe); do
    [ "$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1)" = "$app" ] && echo "$pid"
  done
}
copies() { own_copies | wc -l; }

(cd "$work/app" && exec wine "$app") >"$work/app.out" 2>&1 &
APP_PID=$!
run_probe wait-window 90 || fail "the main window did not appear"
sleep 2
run_probe minimize || fail "cannot minimise the window"
# A window hidden while minimised may keep reading minimised until it is shown again.
hidden() { run_probe state | grep -q '^hidden '; }
for _ in $(seq 50); do
  hidden && break
  sleep 0.2
done
hidden || fail "not hidden into the tray: $(run_probe state)"

(cd "$work/app" && exec wine "$app") >"$work/second.out" 2>&1 &
second=$!
status=
for _ in $(seq 300); do
  kill -0 "$second" 2>/dev/null || { wait "$second"; status=$?; break; }
  sleep 0.2
done
[ -n "$status" ] || fail "the second copy did not end"
[ "$status" -eq 0 ] || fail "the second copy ended with status $status"
run_probe wait-window 20 || fail "the running copy's window was not shown"
[ "$(run_probe state | tr -d '\r')" = "shown normal" ] || fail "window state: $(run_probe state)"
kill -0 "$APP_PID" 2>/dev/null || fail "the first copy ended"
[ "$(copies)" -eq 1 ] || fail "$(copies) copies run"
import -display "$DISPLAY" -window root "$work/../drivewarden-single-instance.png" || fail "screenshot failed"

# A copy ended outright leaves nothing behind that blocks the next start.
for pid in $(own_copies); do kill -KILL "$pid"; done
for _ in $(seq 50); do [ "$(copies)" -eq 0 ] && break; sleep 0.2; done
[ "$(copies)" -eq 0 ] || fail "the first copy could not be ended"
wait "$APP_PID" 2>/dev/null
(cd "$work/app" && exec wine "$app") >"$work/third.out" 2>&1 &
APP_PID=$!
run_probe wait-window 90 || fail "the start after a crash showed no window"
sleep 2
kill -0 "$APP_PID" 2>/dev/null || fail "the start after a crash ended"
[ "$(copies)" -eq 1 ] || fail "$(copies) copies run after the crash"
exit 0
