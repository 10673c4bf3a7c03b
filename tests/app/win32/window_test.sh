#!/bin/sh
# drivewarden.exe under Wine on a private X server: it starts and shows its window, a volume
# arrival sent to it scans the drive and reviews the autorun file, Leave all keeps the file, the scan's line lands in scan.log beside the program, and a close ends it. Screenshots
# of the window go into the build folder.
# Usage: window_test.sh DRIVEWARDEN_EXE PROBE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 probe=$2 work=$3
. "$(dirname "$0")/wine_session.sh"
cr=$(printf '\r')

rm -rf "$work"
mkdir -p "$work/app"
cp "$exe" "$work/app/drivewarden.exe" || fail "cannot copy $exe"
map_removable_drive M "$work/drive"
printf '[autorun]\r\nopen=worm.exe\r\n' > "$work/drive/autorun.inf"
printf 'song' > "$work/drive/song.mp3"
start_xvfb
command -v import >/dev/null 2>&1 || skip "ImageMagick's import is not installed (Debian package imagemagick)"

# A fresh user: automatic scan on (its default), not started in the tray.
wine reg delete 'HKCU\Software\Quillane' /f >/dev/null 2>&1
run_probe() { timeout 120 wine "$probe" "$@"; }

# A store of kept items of its own, seeded with two entries of 300 and 200 bytes.
kept=$(store_of "$work/localappdata")
seed_kept() {  # ID KEPT_TIME NAME SIZE
  mkdir -p "$kept/$1"
  printf '%s\n' "{\"format\":1,\"keptTime\":$2,\"drive\":\"M:\",\"drivePath\":\"M:\\\\$3\",\
\"name\":\"$3\",\"isFolder\":false,\"attributes\":32,\"size\":$4,\"items\":[{\"kind\":\"file\",\
\"path\":\"\",\"size\":0,\"sha256\":\"\",\"content\":\"000001\"}]}" >"$kept/$1/manifest.json"
}
seed_kept 1 1700000000 worm.exe 300
seed_kept 2 1800000000 autorun.inf 200
(cd "$work/app" && store_batch "$work/localappdata" drivewarden.exe && exec wine cmd /c "$BATCH") \
  >"$work/app.out" 2>&1 &
APP_PID=$!
run_probe wait-window 90 || fail "the main window did not appear"
sleep 2
[ "$(run_probe caption | tr -d '\r')" = "Corvantis Drive Warden Kit" ] || fail "caption: $(run_probe caption)"
import -display "$DISPLAY" -window root "$work/../drivewarden-window.png" || fail "screenshot failed"

run_probe arrive M
review=$(run_probe wait-review 60 | tr -d '\r') || fail "no review appeared after the arrival"
printf '%s\n' "$review" | grep -qx "title=Suspicious entries on M:" || fail "review: [$review]"
printf '%s\n' "$review" | grep -qF "Not ticked: " || fail "the autorun row says not why it is unticked: [$review]"
[ "$(run_probe caption | tr -d '\r')" = "Scanning...M:" ] || fail "caption during the scan: $(run_probe caption)"
import -display "$DISPLAY" -window root "$work/../drivewarden-question.png"
# Escape is Leave all.
run_probe review-keys escape || fail "cannot answer the review"

# The scan ends: its summary line, saying the threat was left, is appended to scan.log beside
# the program.
for _ in $(seq 100); do
  [ -s "$work/app/scan.log" ] && break
  sleep 0.2
done
grep -q "^USB was scanned on .* and 1 threat was found but left on the drive\.$cr\$" \
  "$work/app/scan.log" ||
  fail "scan.log: $(cat "$work/app/scan.log" 2>/dev/null)"
[ -f "$work/drive/autorun.inf" ] || fail "autorun.inf was removed although the answer was Leave all"
[ -f "$work/drive/song.mp3" ] || fail "song.mp3 was touched"
sleep 1
[ "$(run_probe caption | tr -d '\r')" = "Corvantis Drive Warden Kit" ] || fail "caption after the scan: $(run_probe caption)"
wine reg query 'HKCU\Software\Quillane\Corvantis Drive Warden Kit' /v FlashDrive 2>/dev/null |
  grep -q "Removable Disk (M:)" || fail "the arrived drive was not remembered"

# The tray icon's context menu leads to the Kept Items window over the program's store.
run_probe tray-menu 1 || fail "no menu came up on the tray icon"
total=$(run_probe wait-kept 30 | tr -d '\r') || fail "the Kept Items window did not open"
[ "$total" = "2 items kept, 500 bytes in all." ] || fail "Kept Items total: [$total]"
import -display "$DISPLAY" -window root "$work/../drivewarden-kept-items.png"

run_probe close || fail "cannot close the window"
run_probe wait-gone 30 || fail "the window did not close"
for _ in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$APP_PID" 2>/dev/null && fail "the program kept running after the close"
APP_PID=
echo "window test passed; screenshots in $(cd "$work/.." && pwd)"
