#!/bin/sh
# drivewarden-scan.exe --computer under Wine: a Run value, a Startup shortcut and a scheduled
# task that start a looping script through wscript, the script running, and a program of the
# test's own running from %APPDATA% with the bytes of a worm's program that a scan of a stick
# removed. The check lists exactly these with their evidence, never the owner's own Run entry
# for a program in Program Files; cleaning ends the programs, removes the entries and files and
# keeps copies; a second check finds nothing; restoring puts each back.
# Usage: computer_exe_test.sh SCAN_EXE FIXTURE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 fixture=$2 work=$3
. "$(dirname "$0")/wine_session.sh"

rm -rf "$work"
mkdir -p "$work/app" "$work/saved"
cp "$exe" "$work/app/drivewarden-scan.exe" || fail "cannot copy $exe"
cp "$fixture" "$work/app/computer_fixture.exe" || fail "cannot copy $fixture"
map_removable_drive W "$work/drive"
run() { (cd "$work/app" && store_batch "$work/localappdata" "$@" &&
  timeout 120 wine cmd /c "$BATCH" </dev/null >"$work/out" 2>"$work/err"); }
out() { tr -d '\r' <"$work/out"; }
err() { tr -d '\r' <"$work/err"; }
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { unix_path "$1"; }

# A stick the worm left, its program being the fixture's own bytes; the scan removes it.
run computer_fixture.exe stick W: || fail "cannot plant the stick: $(err)"
run drivewarden-scan.exe --assume-yes W:
[ $? -eq 1 ] || fail "the stick scan: $(out) $(err)"
[ -e "$work/drive/RECYCLER.BIN/files/AvastSvc.exe" ] && fail "the stick scan left the worm's program"

appdata=$(winvar APPDATA)
script="$appdata\\sys\\loop.vbs"
worm="$appdata\\winupdate.exe"
startup="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"
tasks="$(winvar SystemRoot)\\system32\\Tasks"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
mkdir -p "$(unix "$appdata")/sys" "$(unix "$startup")" "$(unix "$tasks")"
# Wine's script host has no working Sleep: the loop waits on a short ping instead.
printf 'Set shell = CreateObject("WScript.Shell")\r\nDo\r\n  shell.Run "ping -n 2 127.0.0.1", 0, True\r\nLoop\r\n' \
  >"$(unix "$script")"
cp "$fixture" "$(unix "$worm")"
wine reg add "$run_key" /v Updater /d "wscript.exe //B \"$script\"" /f >/dev/null 2>&1 &&
  wine reg add "$run_key" /v OwnerSync /d "\"C:\\Program Files\\Owner Sync\\sync.exe\" /tray" \
    /f >/dev/null 2>&1 || fail "cannot write the Run values"
run computer_fixture.exe lnk "$startup\\Updater.lnk" 'C:\windows\system32\wscript.exe' \
  "//B $script" || fail "cannot write the Startup shortcut: $(err)"
# A definition as the scheduler writes it: UTF-16 with its byte-order mark.
{ printf '\377\376'; printf '<?xml version="1.0" encoding="UTF-16"?>\r\n<Task><Actions Context="Author"><Exec><Command>%%windir%%\\system32\\wscript.exe</Command><Arguments>//B "%s"</Arguments></Exec></Actions></Task>\r\n' "$script" |
  iconv -f UTF-8 -t UTF-16LE; } >"$(unix "$tasks")/Updater" || fail "cannot write the task"
for f in "$script" "$worm" "$startup\\Updater.lnk" "$tasks\\Updater"; do
  cp "$(unix "$f")" "$work/saved/$(basename "$(unix "$f")")"
done

# A mark on each command line tells this test's programs from those of tests beside it.
mark=computer-test-$$
(timeout 300 wine wscript.exe //B "$script" "$mark" >/dev/null 2>&1 &)
(timeout 300 wine "$worm" run "$mark" >/dev/null 2>&1 &)
sleep 3
pgrep -f "loop.vbs $mark" >/dev/null && pgrep -f "winupdate.exe run $mark" >/dev/null ||
  fail "the script or the worm's program did not start"

# The review, answered No: exactly the worm's entries, programs and files.
run drivewarden-scan.exe --computer --assume-no --details
[ $? -eq 3 ] || fail "--computer --assume-no: $(out) $(err)"
# The programs come in the order of their process ids: the list is compared sorted.
listed=$(out | grep -E '^ +[0-9]+\. ' | sed 's/^ *[0-9]*\. //' | sed 's/(process [0-9]*)/(process)/' |
  LC_ALL=C sort)
expected="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Updater
$startup\\Updater.lnk
Task Updater
wscript.exe (process)
winupdate.exe (process)
$script
$worm"
expected=$(printf '%s\n' "$expected" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the review lists
$listed
and not
$expected
$(out)"
out | grep -q "Worm programs to end (2)" || fail "no programs group: $(out)"
out | grep -qF "Runs: $script with wscript (a script host or interpreter); the file lies in %APPDATA%" ||
  fail "no evidence for the script: $(out)"
out | grep -qF "winupdate.exe has the bytes of a worm's program that a scan removed from a stick" ||
  fail "no evidence for the program: $(out)"
out | grep -q OwnerSync && fail "the owner's Run entry was offered: $(out)"

run drivewarden-scan.exe --computer --assume-no --json
lines=$(out | grep -c '"where":"computer"')
[ "$lines" -eq "$(out | wc -l)" ] || fail "a JSON line without \"where\":\"computer\": $(out)"
[ "$(out | grep -c '"type":"finding"')" -eq 7 ] || fail "JSON findings: $(out)"

# Clean: everything goes, a copy of each kept, the owner's entry stays.
run drivewarden-scan.exe --computer --assume-yes
[ $? -eq 1 ] || fail "--computer --assume-yes: $(out) $(err)"
wine reg query "$run_key" /v Updater >/dev/null 2>&1 && fail "the Run value is still there"
wine reg query "$run_key" /v OwnerSync >/dev/null 2>&1 || fail "the owner's Run value went"
for f in "$script" "$worm" "$startup\\Updater.lnk" "$tasks\\Updater"; do
  [ -e "$(unix "$f")" ] && fail "$f is still there"
done
pgrep -f "loop.vbs $mark" >/dev/null && fail "wscript still runs"
pgrep -f "winupdate.exe run $mark" >/dev/null && fail "the worm's program still runs"

run drivewarden-scan.exe --computer --assume-no
[ $? -eq 0 ] || fail "the second check found something: $(out) $(err)"

run drivewarden-scan.exe --kept
kept=$(out)
[ "$(printf '%s\n' "$kept" | grep -c "	This computer	.*A start-up entry")" -eq 3 ] ||
  fail "kept start-up entries: $kept"
printf '%s\n' "$kept" | grep -q "	This computer	$(printf '%s' "$worm" | sed 's/\\/\\\\/g')	A program on this computer" ||
  fail "the kept program: $kept"
printf '%s\n' "$kept" | grep -q "A file on this computer" || fail "the kept script: $kept"
for id in $(printf '%s\n' "$kept" | grep "	This computer	" | cut -f1); do
  run drivewarden-scan.exe --restore "$id" --assume-yes
  [ $? -eq 0 ] || fail "--restore $id: $(out) $(err)"
done
[ "$(wine reg query "$run_key" /v Updater 2>/dev/null | tr -d '\r' | grep -c "wscript.exe //B \"$(printf '%s' "$script" | sed 's/\\/\\\\/g')\"")" -eq 1 ] ||
  fail "the Run value did not come back: $(wine reg query "$run_key" 2>&1)"
for f in "$script" "$worm" "$startup\\Updater.lnk" "$tasks\\Updater"; do
  cmp -s "$(unix "$f")" "$work/saved/$(basename "$(unix "$f")")" || fail "$f did not come back"
done
echo "computer check test passed"
