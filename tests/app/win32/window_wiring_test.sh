#!/bin/sh
# drivewarden.exe's window wired to its behaviour, driven from outside under Wine as a user and
# the system drive it: the drop-down's selection is remembered, "Start Scanning" reviews the
# selected drive (Space ticks the autorun file's row, Enter cleans), "Clear Log History" asks and
# clears, "Refresh List" keeps the selection, a
# removal broadcast rebuilds the list, the first minimise hides the window into the tray and a
# left double-click on the tray icon brings it back (a right one does not), the custom pointer
# shows over the buttons only.
# Usage: window_wiring_test.sh DRIVEWARDEN_EXE PROBE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 probe=$2 work=$3
. "$(dirname "$0")/wine_session.sh"

rm -rf "$work"
mkdir -p "$work/app"
cp "$exe" "$work/app/drivewarden.exe" || fail "cannot copy $exe"
map_removable_drive J "$work/stick-j"
map_removable_drive K "$work/stick-k"
printf '[autorun]\r\nopen=worm.exe\r\n' > "$work/stick-k/autorun.inf"
printf 'song' > "$work/stick-k/song.mp3"
start_xvfb
command -v convert >/dev/null 2>&1 || skip "ImageMagick's convert is not installed (Debian package imagemagick)"
# The custom pointer the buttons show: any cursor that is not the arrow.
convert -size 32x32 xc:red "cur:$work/app/HAND-M.CUR" || fail "cannot make a cursor file"

# A fresh user; no automatic scans, so only the commands below start one.
wine reg delete 'HKCU\Software\Quillane' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Quillane\Corvantis Drive Warden Kit' /v Inserted /d Off /f >/dev/null 2>&1
probe() { timeout 120 wine "$probe" "$@" | tr -d '\r'; }
flash_drive() {
  wine reg query 'HKCU\Software\Quillane\Corvantis Drive Warden Kit' /v FlashDrive 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
# Waits up to 10 s for `probe ARGS` to print EXPECTED.
wait_probe() {
  expected=$1
  shift
  for _ in $(seq 40); do
    [ "$(probe "$@")" = "$expected" ] && return 0
    sleep 0.25
  done
  return 1
}
# The entry's position in the drop-down, counted from 0.
position_of() { probe combo | sed 1d | grep -nxF "$1" | cut -d: -f1 | awk '{print $1 - 1}'; }

# What a Yes removes is kept in a store of this test's own.
(cd "$work/app" && store_batch "$work/localappdata" drivewarden.exe && exec wine cmd /c "$BATCH") \
  >"$work/app.out" 2>&1 &
APP_PID=$!
probe wait-window 90 >/dev/null || fail "the main window did not appear"
sleep 1

# The drop-down lists both sticks and selects nothing; picking one remembers it.
combo=$(probe combo)
printf '%s\n' "$combo" | grep -qx "Removable Disk (J:)" || fail "drop-down: $combo"
printf '%s\n' "$combo" | grep -qx "Removable Disk (K:)" || fail "drop-down: $combo"
[ "$(printf '%s\n' "$combo" | head -n 1)" = "selected=-1" ] || fail "an entry is selected at start: $combo"
u=$(position_of "Removable Disk (K:)")
probe choose "$u"
for _ in $(seq 40); do [ "$(flash_drive)" = "Removable Disk (K:)" ] && break; sleep 0.25; done
[ "$(flash_drive)" = "Removable Disk (K:)" ] || fail "the picked drive was not remembered: [$(flash_drive)]"

# "Start Scanning" reviews the selected drive: the autorun file's row, current, starts unticked
# with its evidence and the reason; Space ticks it and Enter cleans, and the file goes.
probe click "Start Scanning" || fail "no Start Scanning button"
review=$(probe wait-review 60) || fail "Start Scanning showed no review"
for line in "title=Suspicious entries on K:" 'details=Path: K:\autorun.inf'; do
  printf '%s\n' "$review" | grep -qixF "$line" || fail "the review lacks [$line]: $review"
done
printf '%s\n' "$review" | grep -qF "Not ticked: " || fail "no reason for the unticked row: $review"
import -display "$DISPLAY" -window root "$work/../drivewarden-task-dialog.png" 2>/dev/null
probe review-keys space enter || fail "cannot press keys in the review"
for _ in $(seq 100); do [ -s "$work/app/scan.log" ] && break; sleep 0.2; done
[ -s "$work/app/scan.log" ] || fail "the scan wrote no history line"
[ -f "$work/stick-k/autorun.inf" ] && fail "Space and Enter did not clean: autorun.inf is still there"
[ -f "$work/stick-k/song.mp3" ] || fail "song.mp3 was touched"
# A copy was kept: one more box, under the application title, says where to restore it.
note=
for _ in $(seq 30); do
  for title in "Corvantis Drive Warden" "Corvantis Drive Warden Kit"; do
    note=$(probe wait-box "$title" 1 2>/dev/null) && { note_title=$title; break 2; }
  done
done
[ -n "$note" ] || fail "no box says where the kept copy can be restored"
case "$note" in *"Kept Items"*) ;; *) fail "the note after the scan: [$note]" ;; esac
probe enter "$note_title" || fail "cannot close the note on the kept copy"

# "Clear Log History" asks first; Yes clears the history file.
wait_probe "Corvantis Drive Warden Kit" caption || fail "caption after the scan: $(probe caption)"
probe click "Clear Log History" || fail "no Clear Log History button"
question=$(probe wait-box "Clear Log History" 30) || fail "Clear Log History asked nothing"
[ "$question" = "Are you sure you want to clear the log history?" ] || fail "question: [$question]"
probe answer "Clear Log History" yes
for _ in $(seq 40); do [ -e "$work/app/scan.log" ] || break; sleep 0.25; done
[ -e "$work/app/scan.log" ] && fail "the history file is still there after Yes"

# "Refresh List" lists the drives again and selects the remembered one.
probe click "Refresh List" || fail "no Refresh List button"
wait_probe "selected=$u" combo || true
[ "$(probe combo | head -n 1)" = "selected=$u" ] || fail "after Refresh List: $(probe combo)"

# Stick J goes away; the removal broadcast rebuilds the list without it.
mv "$work/stick-j" "$work/stick-j.gone"
probe remove J
for _ in $(seq 40); do probe combo | grep -qx "Removable Disk (J:)" || break; sleep 0.25; done
probe combo | grep -qx "Removable Disk (J:)" && fail "the list still shows J: after its removal"
probe combo | grep -qx "Removable Disk (K:)" || fail "the list lost K: after J:'s removal"

# The pointer: the custom one over the buttons, the default one over the history list.
over_list=$(probe pointer-at list) || fail "no history list"
over_button=$(probe pointer-at "Start Scanning") || fail "cannot point at Start Scanning"
[ "$over_button" != "$over_list" ] || fail "the pointer over a button is the one over the list ($over_list)"
[ "$(probe pointer-at "Refresh List")" = "$over_button" ] || fail "Refresh List shows another pointer"
[ "$(probe pointer-at list)" = "$over_list" ] || fail "the pointer did not come back over the list"

# The first minimise goes into the tray; only a left double-click on the icon brings it back.
probe minimize
wait_probe "hidden minimised" state || wait_probe "hidden normal" state ||
  fail "the first minimise did not hide the window: $(probe state)"
probe tray-dblclick right
# Watched for a few seconds, so a restore that comes late is caught too.
for _ in $(seq 12); do
  case "$(probe state)" in hidden*) ;; *) fail "a right double-click restored the window" ;; esac
  sleep 0.25
done
probe tray-dblclick left
wait_probe "shown normal" state || fail "a left double-click did not restore: $(probe state)"
# Later minimises stay on the taskbar, and the tray icon restores from there too.
probe minimize
wait_probe "shown minimised" state || fail "the second minimise: $(probe state)"
probe tray-dblclick left
wait_probe "shown normal" state || fail "restore from the taskbar: $(probe state)"

probe close || fail "cannot close the window"
probe wait-gone 30 >/dev/null || fail "the window did not close"
APP_PID=
echo "window wiring test passed"
