#!/bin/sh
# drivewarden-scan.exe under Wine on a removable drive mapped to a folder, with scripted answers:
# the questions and answers, the exit status, the drive afterwards and scan.log beside the program.
# Usage: scan_exe_test.sh SCAN_EXE PROBE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 probe=$2 work=$3
. "$(dirname "$0")/wine_session.sh"
cr=$(printf '\r')

rm -rf "$work"
mkdir -p "$work/app"
cp "$exe" "$work/app/drivewarden-scan.exe" || fail "cannot copy $exe"
map_removable_drive L "$work/drive"
printf '[autorun]\r\nopen=worm.exe\r\n' > "$work/drive/autorun.inf"
printf 'worm' > "$work/drive/setup.exe"
printf 'song' > "$work/drive/song.mp3"
mkdir "$work/drive/Recycler"
printf 'inside' > "$work/drive/Recycler/inside.exe"
# Hidden, system and read-only: attribute value 7, a threat of the file pass.
wine "$probe" set-attributes 'L:\setup.exe' 7 || fail "cannot set the attributes of setup.exe"
# What a Yes removes is kept in a store of this test's own.
scan() { (cd "$work/app" && store_batch "$work/localappdata" drivewarden-scan.exe "$@" &&
  timeout 120 wine cmd /c "$BATCH"); }

listed=$(scan --list | tr -d '\r')
printf '%s\n' "$listed" | grep -q "^Removable Disk (L:)	L:	L:\\\\$" || fail "--list: $listed"

# One by one: keep the Recycler folder, remove autorun.inf, keep setup.exe.
printf 'n\ny\nn\n' | scan --each L: >"$work/out" 2>"$work/err"
status=$?
out=$(tr -d '\r' <"$work/out")
[ "$status" -eq 3 ] || fail "exit status $status, expected 3 (threats left); $out $(cat "$work/err")"
for expected in \
  "RAV EVAVO REDOVER : Folder <Recycler> found with high risk, delete it  ? [Y/n] n" \
  "RAV EVAVO REDOVER : Autorun Worm <Autorun.Inf> found with high risk, delete it  ? [Y/n] y" \
  "VIRUS FILE REMOVER : Malicious file L:\\setup.exe found delete it  ? [Y/n] n"; do
  printf '%s\n' "$out" | grep -qF "$expected" || fail "missing [$expected] in: $out"
done
[ -d "$work/drive/Recycler" ] || fail "Recycler was removed although the answer was No"
[ -f "$work/drive/autorun.inf" ] && fail "autorun.inf is still there"
[ -f "$work/drive/setup.exe" ] || fail "setup.exe was removed although the answer was No"
[ -f "$work/drive/song.mp3" ] || fail "song.mp3 was touched"
grep -q "^USB was scanned on .*$cr\$" "$work/app/scan.log" || fail "scan.log: $(cat "$work/app/scan.log")"

# Reporting only: nothing changes, the status says threats were left.
scan --assume-no L: >"$work/out" 2>&1
[ $? -eq 3 ] || fail "--assume-no exit status, output: $(cat "$work/out")"
[ -f "$work/drive/setup.exe" ] || fail "--assume-no removed setup.exe"
[ "$(grep -c "^USB was scanned on" "$work/app/scan.log")" -eq 2 ] || fail "second scan.log line missing"

scan --bogus >/dev/null 2>&1
[ $? -eq 2 ] || fail "a bad option must give exit status 2"

# The help speaks of this system only: its own folders, no watch, journal, signals or manual
# page, and every exit status.
help=$(scan --help | tr -d '\r')
for absent in XDG_DATA_HOME SIGINT journal "drivewarden-scan(1)" "--watch" ".config"; do
  printf '%s\n' "$help" | grep -qF -- "$absent" && fail "--help on Windows speaks of $absent"
done
for present in '%LOCALAPPDATA%\Quillane\Corvantis Drive Warden Kit\Kept' "HKEY_CURRENT_USER" "; 3 found,"; do
  printf '%s\n' "$help" | grep -qF -- "$present" || fail "--help on Windows lacks [$present]: $help"
done
echo "terminal scanner test passed"
