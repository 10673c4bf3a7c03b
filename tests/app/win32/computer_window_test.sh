#!/bin/sh
# "Check This Computer..." in drivewarden.exe's tray menu under Wine: a Run value that starts a
# script in %APPDATA% through wscript is put to the user in the review window; Clean removes the
# value and the script and says so; a second check finds nothing.
# Usage: computer_window_test.sh DRIVEWARDEN_EXE PROBE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 probe=$2 work=$3
. "$(dirname "$0")/wine_session.sh"

rm -rf "$work"
mkdir -p "$work/app"
cp "$exe" "$work/app/drivewarden.exe" || fail "cannot copy $exe"
start_xvfb
run_probe() { timeout 120 wine "$probe" "$@" | tr -d '\r'; }
unix() { unix_path "$1"; }

appdata=$(wine cmd /c echo "%APPDATA%" 2>/dev/null | tr -d '\r')
script="$appdata\\sys\\loop.vbs"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
mkdir -p "$(unix "$appdata")/sys"
printf 'Do\r\nLoop\r\n' >"$(unix "$script")"
wine reg add "$run_key" /v Updater /d "wscript.exe //B \"$script\"" /f >/dev/null 2>&1 ||
  fail "cannot write the Run value"
# A fresh user, no automatic scans.
wine reg delete 'HKCU\Software\Quillane' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Quillane\Corvantis Drive Warden Kit' /v Inserted /d Off /f >/dev/null 2>&1

(cd "$work/app" && store_batch "$work/localappdata" drivewarden.exe && exec wine cmd /c "$BATCH") \
  >"$work/app.out" 2>&1 &
APP_PID=$!
run_probe wait-window 90 >/dev/null || fail "the main window did not appear"
sleep 2

run_probe tray-menu 2 || fail "no menu came up on the tray icon"
review=$(run_probe review-clean 60) || fail "the review did not open"
expected="Check This Computer
2 items will be deleted (a copy of each is kept)"
[ "$review" = "$expected" ] || fail "the review: [$review]"
said=$(run_probe wait-box "Check This Computer" 60) || fail "no message after Clean"
printf '%s\n' "$said" | grep -q "^Removed 1 start-up entry, ended 0 programs, deleted 1 file." ||
  fail "the message after Clean: [$said]"
run_probe answer "Check This Computer" ok || fail "cannot close the message"
wine reg query "$run_key" /v Updater >/dev/null 2>&1 && fail "the Run value is still there"
[ -e "$(unix "$script")" ] && fail "the script is still there"
[ -n "$(ls "$(store_of "$work/localappdata")/computer" 2>/dev/null)" ] || fail "no copies kept"

run_probe tray-menu 2 || fail "no menu came up the second time"
said=$(run_probe wait-box "Check This Computer" 60) || fail "no message from the second check"
printf '%s\n' "$said" | grep -q "^Nothing of the worm was found on this computer" ||
  fail "the second check: [$said]"
run_probe answer "Check This Computer" ok
run_probe close
echo "computer check window test passed"
