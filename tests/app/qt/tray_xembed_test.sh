#!/usr/bin/env bash
# The program beside a classic (XEmbed) tray, Debian's trayer, under a window manager: a
# minimise hides the window and puts nothing but the icon in the tray, and one click on the icon
# brings the window back, as the balloon says; a double-click does too. Screenshots of each state go to OUT_DIR.
# Usage: tray_xembed_test.sh DRIVEWARDEN OUT_DIR
set -uo pipefail
program=${1:?program}
out=${2:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_session.sh"
command -v trayer >/dev/null || skip "trayer is not installed"
start_desktop

# The tray, alone at the top right, as wide as its icons.
start_bg trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false --expand false 2>"$work/trayer.log"
for _ in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
tray=$(xdotool search --class trayer 2>/dev/null | head -1)
[ -n "$tray" ] || fail "trayer did not start"

cp "$program" "$work/app/drivewarden"
start_bg "$work/app/drivewarden" >"$work/app.log" 2>&1
main=$(visible_main_window)
[ -n "$main" ] || fail "the main window did not appear"

# The icon: the program's small window that the tray embeds (it lives inside the tray's window).
icon=
for _ in $(seq 50); do
  for w in $(xdotool search --classname drivewarden 2>/dev/null); do
    size=$(xwininfo -id "$w" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} /Map State:/{m=$3} END{print w, h, m}')
    read -r width height state <<<"$size"
    if [ "${state:-}" = IsViewable ] && [ "${width:-99}" -le 48 ] && [ "${height:-99}" -le 48 ]; then
      icon=$w
    fi
  done
  [ -n "$icon" ] && break
  sleep 0.1
done
[ -n "$icon" ] || fail "no icon in the tray"
sleep 0.5
screenshot tray-xembed-1-shown.png

xdotool windowminimize "$main"
wait_main_window_hidden || fail "the minimised window was not hidden into the tray"
sleep 0.5
screenshot tray-xembed-2-hidden.png

# The icon's middle on the screen.
eval "$(xwininfo -id "$icon" | awk '/Absolute upper-left X/{print "x=" $4} /Absolute upper-left Y/{print "y=" $4} /Width:/{print "w=" $2} /Height:/{print "h=" $2}')"
echo "icon $icon at $x,$y size ${w}x$h"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
xdotool click 1
[ -n "$(visible_main_window 10)" ] || fail "a click on the icon did not restore the window"
sleep 0.5
screenshot tray-xembed-3-restored.png
# Minimised again (to the taskbar now), a double-click restores it and leaves it shown: its
# second click finds the window already there.
xdotool windowminimize "$main"
wait_main_window_hidden || fail "the second minimise left the window in view"
xdotool click --repeat 2 --delay 120 1
[ -n "$(visible_main_window 10)" ] || fail "a double-click on the icon did not restore the window"
sleep 1
[ -n "$(visible_main_window 2)" ] || fail "the window went away again after the double-click"
screenshot tray-xembed-4-double-click.png
exit 0
