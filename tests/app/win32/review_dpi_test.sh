#!/bin/sh
# The review of a large worm stick at 144 DPI on a 1280 x 800 screen, beside a window manager
# (openbox) and a tray (trayer) that take part of it: where the window manager shows it, the
# whole window, its Clean and Leave all with it, lies inside the work area. A screenshot goes
# into the build folder.
# Usage: review_dpi_test.sh WIN32_REVIEW_TESTS_EXE SCREENSHOT   (WINEPREFIX names the prefix)
set -u
tests=$1 shot=$2
. "$(dirname "$0")/wine_session.sh"
for tool in openbox trayer xdotool xwininfo xprop import; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  fail "cannot set 144 DPI"
# The scale is read when the server starts.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
DW_SCREEN=1280x800x24 start_xvfb
openbox --sm-disable >/dev/null 2>&1 &
WM_PID=$!
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --SetPartialStrut true --transparent false --expand false >/dev/null 2>&1 &
TRAY_PID=$!
trap 'st=$?; kill $WM_PID $TRAY_PID 2>/dev/null; sh -c "exit $st"; end_session' EXIT INT TERM
# A loaded machine starts the window manager and the tray slowly: wait for the tray's room.
for _ in $(seq 300); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q ", 32," && break; sleep 0.1; done
area=$(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4 | tr -d ' ')
IFS=, read -r left top width height <<EOA
$area
EOA
[ "$top" -ge 32 ] || fail "the tray takes no room: work area $area"

DW_HOLD_SECONDS=6 timeout 200 wine "$tests" --gtest_filter='*FiveThousandRowsOpenOnTheScreen*' \
  >"$shot.log" 2>&1 &
RUN_PID=$!
review=
for _ in $(seq 300); do
  review=$(xdotool search --onlyvisible --name "^Corvantis Drive Warden - E:" 2>/dev/null | head -1)
  [ -n "$review" ] && break
  sleep 0.1
done
[ -n "$review" ] || fail "the review did not appear: $(cat "$shot.log")"
sleep 1.5
import -window root "$shot" 2>/dev/null
# The window on the screen, with the frame the window manager put around it.
eval "$(xwininfo -id "$review" | awk '/Absolute upper-left X/{print "cx=" $4}
  /Absolute upper-left Y/{print "cy=" $4} /Width:/{print "cw=" $2} /Height:/{print "ch=" $2}')"
extents=$(xprop -id "$review" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
[ -n "$extents" ] || extents=0,0,0,0
IFS=, read -r el er et eb <<EOE
$extents
EOE
x=$((cx - el)) y=$((cy - et)) w=$((cw + el + er)) h=$((ch + et + eb))
wait "$RUN_PID" || fail "the review's test failed: $(cat "$shot.log")"
echo "review at $x,$y size ${w}x$h; work area $left,$top ${width}x$height"
[ "$y" -ge "$top" ] || fail "the review's top ($y) is above the work area ($top)"
[ $((y + h)) -le $((top + height)) ] ||
  fail "the review's bottom ($((y + h))) is below the work area's ($((top + height)))"
[ "$x" -ge "$left" ] && [ $((x + w)) -le $((left + width)) ] ||
  fail "the review ($x, ${w} wide) is not inside the work area's width"
echo "review at 144 DPI test passed"
