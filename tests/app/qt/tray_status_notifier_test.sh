#!/usr/bin/env bash
# The program where a panel shows tray icons as D-Bus items (StatusNotifierItem), as KDE Plasma
# and GNOME with the AppIndicator extension do: a real session bus with a watcher host written
# for the test. The item registers with the host, a minimise hides the window and sends the
# balloon to the notification service, and the host's click on the item (Activate) brings the
# window back. Screenshots of each state go to OUT_DIR.
# Usage: tray_status_notifier_test.sh DRIVEWARDEN OUT_DIR
set -uo pipefail
program=${1:?program}
out=${2:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_session.sh"
# Debian's own interpreter, which python3-dbus and python3-gi belong to.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c "import dbus, gi" 2>/dev/null || skip "python3-dbus or python3-gi is not installed"
start_desktop

log=$work/panel.log
start_bg "$py" "$here/status_notifier_host.py" "$log"
for _ in $(seq 50); do grep -q '^ready$' "$log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready$' "$log" || fail "the panel's host did not start"

cp "$program" "$work/app/drivewarden"
start_bg "$work/app/drivewarden" >"$work/app.log" 2>&1
main=$(visible_main_window)
[ -n "$main" ] || fail "the main window did not appear"
for _ in $(seq 50); do grep -q '^registered ' "$log" && break; sleep 0.1; done
grep -q '^registered ' "$log" || fail "the tray icon never registered with the watcher"
sleep 0.5
screenshot tray-dbus-1-shown.png

xdotool windowminimize "$main"
wait_main_window_hidden || fail "the minimised window was not hidden into the tray"
for _ in $(seq 50); do grep -q '^balloon ' "$log" && break; sleep 0.1; done
grep -qF "balloon Corvantis Drive Warden Kit|has been minimized to the system tray.\\r\\nClick on the blue 'Q' icon (Q for Quillane) to bring the software back.|5000" "$log" ||
  { cat "$log"; fail "the balloon did not reach the notification service"; }
screenshot tray-dbus-2-hidden.png

dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
  test.Panel.ClickItem >/dev/null || { cat "$log"; fail "the host could not click the item"; }
[ -n "$(visible_main_window 10)" ] || { cat "$log"; fail "a click on the item did not restore the window"; }
sleep 0.5
screenshot tray-dbus-3-restored.png
grep -q '^tooltip Corvantis Drive Warden Kit$' "$log" || { cat "$log"; fail "the item's tip is wrong"; }
[ "$(grep -c '^registered ' "$log")" -eq 1 ] || { cat "$log"; fail "more than one item registered"; }
echo "panel log:"; sed 's/^/  /' "$log"
exit 0
