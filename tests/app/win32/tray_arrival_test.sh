#!/bin/sh
# drivewarden.exe under Wine beside a window manager (openbox) and a classic tray (trayer), as a
# user meets it: the first minimise hides the window into the tray with its balloon, a stick
# arrives while the balloon still shows, and its review comes up whole and takes the answer typed
# into it (Space ticks, Enter cleans) though the window is hidden. A screenshot of the review goes
# into the build folder.
# Usage: tray_arrival_test.sh DRIVEWARDEN_EXE PROBE_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 probe=$2 work=$3
. "$(dirname "$0")/wine_session.sh"
for tool in openbox trayer xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

rm -rf "$work"
mkdir -p "$work/app"
cp "$exe" "$work/app/drivewarden.exe" || fail "cannot copy $exe"
map_removable_drive M "$work/drive"
printf '[autorun]\r\nopen=worm.exe\r\n' > "$work/drive/autorun.inf"
printf 'song' > "$work/drive/song.mp3"
start_xvfb
openbox --sm-disable >/dev/null 2>&1 &
WM_PID=$!
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false --expand false >/dev/null 2>&1 &
TRAY_PID=$!
trap 'st=$?; kill $WM_PID $TRAY_PID 2>/dev/null; sh -c "exit $st"; end_session' EXIT INT TERM

# A fresh user: automatic scan on (its default), not started in the tray.
wine reg delete 'HKCU\Software\Quillane' /f >/dev/null 2>&1
probe() { timeout 120 wine "$probe" "$@" | tr -d '\r'; }
(cd "$work/app" && store_batch "$work/localappdata" drivewarden.exe && exec wine cmd /c "$BATCH") \
  >"$work/app.out" 2>&1 &
APP_PID=$!
probe wait-window 90 >/dev/null || fail "the main window did not appear"
sleep 2
main=$(xdotool search --name "^Corvantis Drive Warden Kit$" 2>/dev/null | head -1)
[ -n "$main" ] || fail "the window manager does not know the main window"

# Minimised as the title bar's button does it: the window manager iconifies the window.
xdotool windowminimize "$main"
for _ in $(seq 40); do
  case "$(probe state)" in hidden*) break ;; esac
  sleep 0.1
done
case "$(probe state)" in hidden*) ;; *) fail "the first minimise did not hide the window: $(probe state)" ;; esac
# The balloon shows for five seconds; the stick arrives well inside them.
probe arrive M
review=$(probe wait-review 60) || fail "no review appeared after the arrival"
sleep 1
import -display "$DISPLAY" -window root "$work/../drivewarden-tray-arrival-question.png" 2>/dev/null
printf '%s\n' "$review" | grep -qx "title=Suspicious entries on M:" || fail "review: [$review]"
box=$(xdotool search --onlyvisible --name "^Suspicious entries on M:$" 2>/dev/null | head -1)
[ -n "$box" ] || fail "the window manager does not know the review"
# Typed by the user: the review has the keyboard; Space ticks the autorun row (it starts
# unticked), Enter is Clean.
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers space
sleep 0.5
xdotool key --clearmodifiers Return
for _ in $(seq 100); do [ -f "$work/drive/autorun.inf" ] || break; sleep 0.1; done
[ -f "$work/drive/autorun.inf" ] && fail "Space and Enter in the review did not remove autorun.inf"
[ -f "$work/drive/song.mp3" ] || fail "song.mp3 was touched"
for _ in $(seq 100); do [ -s "$work/app/scan.log" ] && break; sleep 0.1; done
grep -q "viruses were found and removed" "$work/app/scan.log" ||
  fail "scan.log: $(cat "$work/app/scan.log" 2>/dev/null)"

# The note on the kept copy comes up too, and takes its answer the same way.
note=
for _ in $(seq 50); do
  note=$(xdotool search --name "^Corvantis Drive Warden( Kit)?$" 2>/dev/null | grep -vx "$main" | head -1)
  [ -n "$note" ] && break
  sleep 0.1
done
[ -n "$note" ] || fail "no box says where the kept copy can be restored"
xdotool windowactivate --sync "$note" 2>/dev/null || xdotool windowfocus --sync "$note"
xdotool key --clearmodifiers Return
for _ in $(seq 50); do
  [ -z "$(xdotool search --name "^Corvantis Drive Warden( Kit)?$" 2>/dev/null | grep -vx "$main")" ] && break
  sleep 0.1
done

# The window and its tray icon still answer: a double-click on the icon brings the window back.
probe tray-dblclick left
for _ in $(seq 40); do [ "$(probe state)" = "shown normal" ] && break; sleep 0.25; done
[ "$(probe state)" = "shown normal" ] || fail "the tray icon did not restore the window: $(probe state)"
probe close
probe wait-gone 30 >/dev/null || fail "the window did not close"
APP_PID=
echo "tray arrival test passed"
